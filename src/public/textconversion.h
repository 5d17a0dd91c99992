// Conversion between narrow UTF-8 text and wide UTF-16 text, always through the UTF-8 code page.
#ifndef VELMORA_PUBLIC_TEXTCONVERSION_H
#define VELMORA_PUBLIC_TEXTCONVERSION_H

#include <string>

// UTF-16 to UTF-8. The result ends at the first NUL of the input.
std::string WideToUtf8(std::wstring text);

// UTF-8 to UTF-16, NULs included. Every U+2028 (line separator) becomes a line feed.
std::wstring Utf8ToWide(std::string text);

#endif  // VELMORA_PUBLIC_TEXTCONVERSION_H

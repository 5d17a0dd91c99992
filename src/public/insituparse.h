// Parsing a JSON text in place of its own bytes, alike in every build: the zero bytes the parse
// may read behind the text, and the choice of the scalar string scan where RapidJSON's SSE2 scan
// would read the text otherwise.
#ifndef VELMORA_PUBLIC_INSITUPARSE_H
#define VELMORA_PUBLIC_INSITUPARSE_H

#include <cstddef>
#include <string>

#include "public/jsonallocator.h"

// RapidJSON's SIMD scanning loads 16 aligned bytes at a time, so it may read up to 15 bytes past
// the NUL that ends a text. Every text parsed in place carries that many zero bytes behind it, in
// its own allocation.
constexpr std::size_t kParseSlack = 16;

// Appends the kParseSlack zero bytes that ParseInPlace needs behind a text.
void AppendParseSlack(std::string* text);

// Parses a text that ends in kParseSlack zero bytes in place, up to its first NUL, with
// RapidJSON's iterative parser; the document's strings point into the text.
void ParseInPlace(std::string* text, JsonDocument* document);

#endif  // VELMORA_PUBLIC_INSITUPARSE_H

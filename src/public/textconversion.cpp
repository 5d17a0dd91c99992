// UTF-8 and UTF-16 text through the Windows API subset's UTF-8 code page.
#include "public/textconversion.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/platform.h"

std::string WideToUtf8(std::wstring text) {
    const int iLength = static_cast<int>(text.size());
    const int iNeeded =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), iLength, nullptr, 0, nullptr, nullptr);
    if (iNeeded <= 0) {
        return std::string();
    }
    std::vector<char> buffer(static_cast<std::size_t>(iNeeded) + 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), iLength, buffer.data(), iNeeded, nullptr, nullptr);
    buffer[iNeeded] = '\0';
    // Up to the first NUL: an embedded NUL ends the result.
    return std::string(buffer.data());
}

std::wstring Utf8ToWide(std::string text) {
    const int iLength = static_cast<int>(text.size());
    const int iNeeded = MultiByteToWideChar(CP_UTF8, 0, text.data(), iLength, nullptr, 0);
    if (iNeeded <= 0) {
        return std::wstring();
    }
    // The units go straight into the result, one allocation and no copy: at the sizes text
    // grows to, every extra pass over fresh memory costs as much as the conversion. The count
    // is computed in size_t, and the string refuses a byte size it cannot represent, so the
    // allocation fails instead of coming out too small. NULs inside the text are carried over.
    std::wstring wsResult(static_cast<std::size_t>(iNeeded), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), iLength, &wsResult[0], iNeeded);
    // Every U+2028 (line separator) becomes a line feed.
    std::replace(wsResult.begin(), wsResult.end(), L'\x2028', L'\n');
    return wsResult;
}

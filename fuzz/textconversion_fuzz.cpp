// The text conversions on arbitrary bytes, read as UTF-8 and as UTF-16 units: the results are
// always well formed, round trips hold for valid text without NUL and U+2028, and a buffer one
// unit too small is never overrun.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "platform/utf16.h"
#include "public/textconversion.h"

namespace {

using fuzzsupport::Require;

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const std::string& str) {
    std::size_t i = 0;
    while (i < str.size()) {
        const auto lead = static_cast<unsigned char>(str[i]);
        std::size_t nTrail = 0;
        std::uint32_t code = 0;
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            nTrail = 1, code = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            nTrail = 2, code = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            nTrail = 3, code = lead & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        if (str.size() - i <= nTrail) {
            return false;
        }
        for (std::size_t k = 1; k <= nTrail; ++k) {
            const auto trail = static_cast<unsigned char>(str[i + k]);
            if ((trail & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (trail & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += nTrail + 1;
    }
    return true;
}

// UTF-16 units only, every surrogate in a pair.
bool IsValidUtf16(const std::wstring& ws) {
    for (std::size_t i = 0; i < ws.size(); ++i) {
        const auto unit = static_cast<std::uint32_t>(ws[i]);
        if (unit > 0xFFFF || (unit >= 0xDC00 && unit <= 0xDFFF)) {
            return false;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == ws.size() || ws[i + 1] < 0xDC00 || ws[i + 1] > 0xDFFF) {
                return false;
            }
            ++i;
        }
    }
    return true;
}

// Converting into a buffer one unit short of the measured size fails as too small and stays
// inside the buffer (the sanitizer sees any write beyond it).
void CheckShortBuffers(const std::string& str, const std::wstring& ws) {
    const int nText = static_cast<int>(str.size());
    const platform::ConversionResult wide =
        platform::ConvertUtf8ToUtf16(str.data(), nText, nullptr, 0);
    if (wide.count > 1) {
        std::vector<wchar_t> buffer(static_cast<std::size_t>(wide.count - 1));
        const platform::ConversionResult shortWide = platform::ConvertUtf8ToUtf16(
            str.data(), nText, buffer.data(), static_cast<int>(buffer.size()));
        Require(shortWide.count == 0 && shortWide.error == platform::kConversionInsufficientBuffer);
    }
    const int nWide = static_cast<int>(ws.size());
    const platform::ConversionResult narrow =
        platform::ConvertUtf16ToUtf8(ws.data(), nWide, nullptr, 0);
    if (narrow.count > 1) {
        std::vector<char> buffer(static_cast<std::size_t>(narrow.count - 1));
        const platform::ConversionResult shortNarrow = platform::ConvertUtf16ToUtf8(
            ws.data(), nWide, buffer.data(), static_cast<int>(buffer.size()));
        Require(shortNarrow.count == 0 &&
                shortNarrow.error == platform::kConversionInsufficientBuffer);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::SilenceAssertions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string str(reinterpret_cast<const char*>(data), size);
    std::wstring wsUnits;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        wsUnits.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    }

    // Bytes as UTF-8: well-formed UTF-16 without U+2028; valid text without NUL and U+2028
    // comes back unchanged.
    const std::wstring wsWide = Utf8ToWide(str);
    Require(IsValidUtf16(wsWide) && wsWide.find(L'\x2028') == std::wstring::npos);
    const bool bPlainUtf8 = IsValidUtf8(str) && str.find('\0') == std::string::npos &&
                            str.find("\xE2\x80\xA8") == std::string::npos;
    if (bPlainUtf8) {
        Require(WideToUtf8(wsWide) == str);
    }

    // Units as UTF-16: well-formed UTF-8 that ends at the first NUL; valid text without NUL and
    // U+2028 comes back unchanged.
    const std::string strNarrow = WideToUtf8(wsUnits);
    Require(IsValidUtf8(strNarrow) && strNarrow.find('\0') == std::string::npos);
    const bool bPlainUtf16 = IsValidUtf16(wsUnits) && wsUnits.find(L'\0') == std::wstring::npos &&
                             wsUnits.find(L'\x2028') == std::wstring::npos;
    if (bPlainUtf16) {
        Require(Utf8ToWide(strNarrow) == wsUnits);
    }

    CheckShortBuffers(str, wsUnits);
    return 0;
}

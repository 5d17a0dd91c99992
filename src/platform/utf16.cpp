#include "platform/utf16.h"

#include <cstring>
#include <cwchar>

namespace platform {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;
constexpr std::uint32_t kInvalid = 0xFFFFFFFF;

// The length of a well-formed sequence that begins with `lead`, and the range its second byte
// must fall in (the later bytes are plain continuation bytes, 80 to BF). Leads that begin no
// well-formed sequence (80 to C1, F5 to FF) have length 0.
struct LeadByte {
    int length;
    unsigned char secondLow;
    unsigned char secondHigh;
};

LeadByte ClassifyLead(unsigned char lead) {
    if (lead < 0xC2) {
        return {0, 0, 0};
    }
    if (lead < 0xE0) {
        return {2, 0x80, 0xBF};
    }
    if (lead == 0xE0) {
        return {3, 0xA0, 0xBF};  // below A0 would be an overlong form
    }
    if (lead == 0xED) {
        return {3, 0x80, 0x9F};  // above 9F would encode a surrogate
    }
    if (lead < 0xF0) {
        return {3, 0x80, 0xBF};
    }
    if (lead == 0xF0) {
        return {4, 0x90, 0xBF};  // below 90 would be an overlong form
    }
    if (lead < 0xF4) {
        return {4, 0x80, 0xBF};
    }
    if (lead == 0xF4) {
        return {4, 0x80, 0x8F};  // above 8F would lie beyond U+10FFFF
    }
    return {0, 0, 0};
}

// Decodes one character at `text`; `*codePoint` is kInvalid for an ill-formed sequence, which
// then covers the lead byte and every following byte that still fitted a well-formed sequence.
// Returns the number of bytes consumed, at least 1.
int DecodeUtf8(const unsigned char* text, const unsigned char* end, std::uint32_t* codePoint) {
    const unsigned char lead = text[0];
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    const LeadByte shape = ClassifyLead(lead);
    *codePoint = kInvalid;
    if (shape.length == 0) {
        return 1;
    }
    std::uint32_t value = lead & (0xFF >> (shape.length + 1));
    for (int i = 1; i < shape.length; ++i) {
        if (text + i == end) {
            return i;
        }
        const unsigned char unit = text[i];
        const unsigned char low = i == 1 ? shape.secondLow : 0x80;
        const unsigned char high = i == 1 ? shape.secondHigh : 0xBF;
        if (unit < low || unit > high) {
            return i;
        }
        value = (value << 6) | (unit & 0x3F);
    }
    *codePoint = value;
    return shape.length;
}

bool IsHighSurrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(std::uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The UTF-16 unit at `text` as a code point: one unit, a surrogate pair (two units), or
// kInvalid for an unpaired surrogate or an element that is no UTF-16 unit at all.
int DecodeUtf16(const wchar_t* text, const wchar_t* end, std::uint32_t* codePoint) {
    const std::uint32_t unit = static_cast<std::uint32_t>(text[0]);
    if (unit > 0xFFFF || IsLowSurrogate(unit)) {
        *codePoint = kInvalid;
        return 1;
    }
    if (!IsHighSurrogate(unit)) {
        *codePoint = unit;
        return 1;
    }
    if (text + 1 == end || !IsLowSurrogate(static_cast<std::uint32_t>(text[1]))) {
        *codePoint = kInvalid;
        return 1;
    }
    const std::uint32_t low = static_cast<std::uint32_t>(text[1]);
    *codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    return 2;
}

// Arguments that Windows rejects before converting anything.
bool ValidArguments(const void* text, int length, const void* out, int outSize) {
    return text != nullptr && length != 0 && outSize >= 0 && (out != nullptr || outSize == 0);
}

ConversionResult Failure(std::uint32_t error) {
    return {0, error};
}

}  // namespace

ConversionResult ConvertUtf8ToUtf16(const char* text, int length, wchar_t* out, int outSize,
                                    bool rejectInvalid) {
    if (!ValidArguments(text, length, out, outSize)) {
        return Failure(kConversionInvalidParameter);
    }
    const std::size_t byteCount = length < 0 ? std::strlen(text) + 1 : std::size_t(length);
    const unsigned char* position = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = position + byteCount;
    int count = 0;
    while (position < end) {
        std::uint32_t codePoint = 0;
        position += DecodeUtf8(position, end, &codePoint);
        if (codePoint == kInvalid) {
            if (rejectInvalid) {
                return Failure(kConversionNoTranslation);
            }
            codePoint = kReplacement;
        }
        const int units = codePoint > 0xFFFF ? 2 : 1;
        if (outSize == 0) {
            count += units;
            continue;
        }
        if (count + units > outSize) {
            return Failure(kConversionInsufficientBuffer);
        }
        if (units == 2) {
            out[count++] = static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            out[count++] = static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            out[count++] = static_cast<wchar_t>(codePoint);
        }
    }
    return {count, 0};
}

ConversionResult ConvertUtf16ToUtf8(const wchar_t* text, int length, char* out, int outSize,
                                    bool rejectInvalid) {
    if (!ValidArguments(text, length, out, outSize)) {
        return Failure(kConversionInvalidParameter);
    }
    std::size_t unitCount = 0;
    if (length < 0) {
        while (text[unitCount] != 0) {
            ++unitCount;
        }
        ++unitCount;
    } else {
        unitCount = std::size_t(length);
    }
    const wchar_t* position = text;
    const wchar_t* const end = text + unitCount;
    int count = 0;
    while (position < end) {
        std::uint32_t codePoint = 0;
        position += DecodeUtf16(position, end, &codePoint);
        if (codePoint == kInvalid) {
            if (rejectInvalid) {
                return Failure(kConversionNoTranslation);
            }
            codePoint = kReplacement;
        }
        unsigned char bytes[4];
        int size = 0;
        if (codePoint < 0x80) {
            bytes[size++] = static_cast<unsigned char>(codePoint);
        } else if (codePoint < 0x800) {
            bytes[size++] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
            bytes[size++] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            bytes[size++] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
            bytes[size++] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
            bytes[size++] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        } else {
            bytes[size++] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
            bytes[size++] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
            bytes[size++] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
            bytes[size++] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        }
        if (outSize == 0) {
            count += size;
            continue;
        }
        if (count + size > outSize) {
            return Failure(kConversionInsufficientBuffer);
        }
        std::memcpy(out + count, bytes, std::size_t(size));
        count += size;
    }
    return {count, 0};
}

}  // namespace platform

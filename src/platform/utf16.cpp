#include "platform/utf16.h"

#include <cstring>
#include <cwchar>
#include <utility>

namespace platform {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;
constexpr std::uint32_t kInvalid = 0xFFFFFFFF;
// A byte B of a file name that is not UTF-8 stands as the unit kByteEscapeBase + B.
constexpr std::uint32_t kByteEscapeBase = 0xDC00;

// The number of continuation bytes a lead byte announces; 0 for bytes that begin no sequence
// (80 to C1, F5 to FF).
int TrailCount(unsigned char lead) {
    if (lead < 0xC2 || lead > 0xF4) {
        return 0;
    }
    return lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
}

bool IsContinuation(unsigned char unit) {
    return (unit & 0xC0) == 0x80;
}

// Decodes one character at `text`; `*codePoint` is kInvalid for an ill-formed sequence.
// Returns the number of bytes consumed, at least 1. Windows takes the bytes of an ill-formed
// sequence this way: a continuation byte that cannot follow is left for the next character;
// the second byte of an overlong form, of an encoded surrogate or of a value beyond U+10FFFF
// is consumed with the lead; a sequence cut off by the end of the input takes the
// continuation bytes that remain.
int DecodeUtf8(const unsigned char* text, const unsigned char* end, std::uint32_t* codePoint) {
    const unsigned char lead = text[0];
    *codePoint = kInvalid;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    const int trail = TrailCount(lead);
    if (trail == 0) {
        return 1;
    }
    if (end - text <= trail) {
        int consumed = 1;
        while (text + consumed < end && IsContinuation(text[consumed])) {
            ++consumed;
        }
        return consumed;
    }
    if (!IsContinuation(text[1])) {
        return 1;
    }
    // The lead and the second byte fix the smallest code point the sequence can reach: enough
    // to recognise an overlong form, an encoded surrogate and a value beyond U+10FFFF.
    std::uint32_t value = ((lead & (0x3F >> trail)) << 6) | (text[1] & 0x3F);
    const std::uint32_t smallest = value << (6 * (trail - 1));
    const bool overlong = smallest < (trail == 2 ? 0x800u : 0x10000u);
    const bool surrogate = trail == 2 && smallest >= 0xD800 && smallest <= 0xDFFF;
    if (trail > 1 && (overlong || surrogate || smallest > 0x10FFFF)) {
        return 2;
    }
    for (int i = 2; i <= trail; ++i) {
        if (!IsContinuation(text[i])) {
            return i;
        }
        value = (value << 6) | (text[i] & 0x3F);
    }
    *codePoint = value;
    return trail + 1;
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

// Writes the UTF-8 form of a code point to `bytes`; returns its length, 1 to 4.
int EncodeUtf8(std::uint32_t codePoint, unsigned char* bytes) {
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
    return size;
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
    bool sawInvalid = false;
    int count = 0;
    while (position < end) {
        std::uint32_t codePoint = 0;
        position += DecodeUtf8(position, end, &codePoint);
        if (codePoint == kInvalid) {
            sawInvalid = true;
            codePoint = kReplacement;
        }
        wchar_t units[2] = {static_cast<wchar_t>(codePoint), 0};
        int unitCount = 1;
        if (codePoint > 0xFFFF) {
            units[0] = static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            units[1] = static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
            unitCount = 2;
        }
        if (outSize == 0) {
            count += unitCount;
            continue;
        }
        // Windows fills the buffer to its last unit, half a surrogate pair included.
        for (int i = 0; i < unitCount; ++i) {
            if (count == outSize) {
                return Failure(kConversionInsufficientBuffer);
            }
            out[count++] = units[i];
        }
    }
    if (sawInvalid && rejectInvalid) {
        return Failure(kConversionNoTranslation);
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
    bool sawInvalid = false;
    int count = 0;
    while (position < end) {
        std::uint32_t codePoint = 0;
        position += DecodeUtf16(position, end, &codePoint);
        if (codePoint == kInvalid) {
            sawInvalid = true;
            codePoint = kReplacement;
        }
        unsigned char bytes[4];
        const int size = EncodeUtf8(codePoint, bytes);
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
    if (sawInvalid && rejectInvalid) {
        return Failure(kConversionNoTranslation);
    }
    return {count, 0};
}

std::wstring DecodeFileNameBytes(const char* bytes, std::size_t size) {
    const unsigned char* position = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* const end = position + size;
    std::wstring units;
    units.reserve(size);
    while (position < end) {
        std::uint32_t codePoint = 0;
        const int consumed = DecodeUtf8(position, end, &codePoint);
        if (codePoint == kInvalid) {
            for (int i = 0; i < consumed; ++i) {
                units += static_cast<wchar_t>(kByteEscapeBase + position[i]);
            }
        } else if (codePoint > 0xFFFF) {
            units += static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            units += static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            units += static_cast<wchar_t>(codePoint);
        }
        position += consumed;
    }
    return units;
}

bool EncodeFileNameBytes(const wchar_t* units, std::size_t size, std::string* bytes) {
    const wchar_t* position = units;
    const wchar_t* const end = units + size;
    std::string result;
    result.reserve(size);
    while (position < end) {
        std::uint32_t codePoint = 0;
        const std::uint32_t unit = static_cast<std::uint32_t>(*position);
        position += DecodeUtf16(position, end, &codePoint);
        if (codePoint != kInvalid) {
            unsigned char encoded[4];
            result.append(reinterpret_cast<const char*>(encoded),
                          std::size_t(EncodeUtf8(codePoint, encoded)));
        } else if (unit >= kByteEscapeBase + 0x80 && unit <= kByteEscapeBase + 0xFF) {
            result += static_cast<char>(unit - kByteEscapeBase);
        } else {
            return false;
        }
    }
    // Escapes next to each other may spell valid UTF-8, which reads back as other units.
    if (DecodeFileNameBytes(result.data(), result.size()) != std::wstring(units, size)) {
        return false;
    }
    *bytes = std::move(result);
    return true;
}

}  // namespace platform

// Conversion between UTF-8 and UTF-16 with the results Windows gives for the UTF-8 code page:
// the same counts, the same replacement characters for invalid input and the same failures.
// Portable: the POSIX MultiByteToWideChar and WideCharToMultiByte are built on it, and on
// Windows it can be compared with the real calls.
#ifndef VELMORA_PLATFORM_UTF16_H
#define VELMORA_PLATFORM_UTF16_H

#include <cstdint>

namespace platform {

// Windows error codes a conversion can fail with.
constexpr std::uint32_t kConversionInvalidParameter = 87;
constexpr std::uint32_t kConversionInsufficientBuffer = 122;
constexpr std::uint32_t kConversionNoTranslation = 1113;

// The outcome of one conversion: the number of units written (or needed, when the output size
// is 0), or a count of 0 with the error code that explains the failure.
struct ConversionResult {
    int count;
    std::uint32_t error;
};

// Decodes `length` UTF-8 bytes (-1: up to and including the terminating NUL) into at most
// `outSize` UTF-16 units; an output size of 0 only measures. Each invalid sequence becomes one
// U+FFFD, split the way Windows splits them; with `rejectInvalid` such input then fails (after
// converting, as Windows does). Units outside the buffer are never written; on a too-small
// buffer the units that fit are, and that failure takes precedence over invalid input.
ConversionResult ConvertUtf8ToUtf16(const char* text, int length, wchar_t* out, int outSize,
                                    bool rejectInvalid = false);

// Encodes `length` UTF-16 units (-1: up to and including the terminating NUL) as UTF-8. An
// unpaired surrogate, and on platforms whose wchar_t is wider than 16 bits any element above
// 0xFFFF, becomes U+FFFD (EF BF BD); with `rejectInvalid` such input then fails. A character
// that does not fit whole into the buffer is not begun; a too-small buffer takes precedence
// over invalid input.
ConversionResult ConvertUtf16ToUtf8(const wchar_t* text, int length, char* out, int outSize,
                                    bool rejectInvalid = false);

}  // namespace platform

#endif  // VELMORA_PLATFORM_UTF16_H

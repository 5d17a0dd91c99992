// Conversion between UTF-8 and UTF-16 with the results Windows gives for the UTF-8 code page:
// the same counts, the same replacement characters for invalid input and the same failures.
// Portable: the POSIX MultiByteToWideChar and WideCharToMultiByte are built on it, and on
// Windows it can be compared with the real calls.
#ifndef VELMORA_PLATFORM_UTF16_H
#define VELMORA_PLATFORM_UTF16_H

#include <cstddef>
#include <cstdint>
#include <string>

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

// File names on POSIX are byte strings that need not be UTF-8. These two carry every such name
// through UTF-16 and back unchanged: valid UTF-8 decodes as usual, and each byte of a sequence
// that is not valid UTF-8 (always 0x80 to 0xFF) becomes the unpaired surrogate U+DC00 + byte,
// U+DC80 to U+DCFF.
std::wstring DecodeFileNameBytes(const char* bytes, std::size_t size);

// The bytes that DecodeFileNameBytes turns into exactly these `size` units; false when there
// are none. So an unpaired surrogate outside U+DC80 to U+DCFF (which no byte gives), and
// escapes whose bytes would read back as UTF-8 (U+DCC3 U+DCA9 would come back as U+00E9), are
// refused instead of naming the same file as some other text.
bool EncodeFileNameBytes(const wchar_t* units, std::size_t size, std::string* bytes);

}  // namespace platform

#endif  // VELMORA_PLATFORM_UTF16_H

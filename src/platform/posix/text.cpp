// Text conversion through the UTF-8 code page, the only code page the POSIX layer provides.
#include "platform/posix/winapi.h"
#include "platform/utf16.h"

namespace platform {
namespace posix {
namespace {

// Windows rejects these arguments before it looks at the code page or the flags.
bool ValidBuffers(const void* text, int length, const void* out, int outSize) {
    return text != nullptr && length != 0 && outSize >= 0 && (out != nullptr || outSize == 0);
}

int Finish(const platform::ConversionResult& result) {
    if (result.count == 0) {
        SetLastError(result.error);
    }
    return result.count;
}

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

}  // namespace
}  // namespace posix
}  // namespace platform

using platform::posix::Fail;
using platform::posix::Finish;
using platform::posix::ValidBuffers;

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out,
                        int outSize) {
    if (!ValidBuffers(text, length, out, outSize) || codePage != CP_UTF8) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if ((flags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS)) != 0) {
        return Fail(ERROR_INVALID_FLAGS);
    }
    return Finish(platform::ConvertUtf8ToUtf16(text, length, out, outSize,
                                               (flags & MB_ERR_INVALID_CHARS) != 0));
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR out,
                        int outSize, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    // UTF-8 encodes every character, so Windows refuses a default character for it.
    if (!ValidBuffers(text, length, out, outSize) || codePage != CP_UTF8 ||
        defaultChar != nullptr || usedDefaultChar != nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if ((flags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) != 0) {
        return Fail(ERROR_INVALID_FLAGS);
    }
    return Finish(platform::ConvertUtf16ToUtf8(text, length, out, outSize,
                                               (flags & WC_ERR_INVALID_CHARS) != 0));
}

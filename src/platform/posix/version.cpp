// Version resources of PE files (32- and 64-bit images), read with the portable reader.
//
// The data that GetFileVersionInfoW fills is laid out as:
//   [0, n)                 the VS_VERSIONINFO block as the file holds it, n being its wLength
//   [Align4(n), ...)       each of the block's n / 2 UTF-16 units widened to one WCHAR, then a 0
// Binary values (the fixed record, the translation table) are handed out from the block itself.
// Text values are handed out from the widened copy, so that callers read them as WCHAR text like
// every other wide text of this layer; on Windows the block's own units are that text.
#include <sys/stat.h>
// glibc spells these as macros over struct stat; the Windows record declares them as fields.
#undef st_atime
#undef st_mtime
#undef st_ctime

#include <cstring>
#include <vector>

#include "platform/peversion.h"
#include "platform/posix/internal.h"

namespace {

constexpr DWORD kReadChunk = 1u << 16;
// Offsets in a PE image are 32-bit: nothing past the first 4 GiB can belong to its resources.
constexpr std::uint64_t kLargestImage = std::uint64_t{1} << 32;

std::size_t WideCopyOffset(std::size_t blockSize) {
    return (blockSize + 3) & ~std::size_t{3};
}

std::size_t LayoutSize(std::size_t blockSize) {
    return WideCopyOffset(blockSize) + (blockSize / 2 + 1) * sizeof(WCHAR);
}

// The file's bytes as far as an image can reach; false with the last error set as CreateFileW
// and ReadFile set it. Only regular files are read: a device or pipe holds no image.
bool ReadImageFile(LPCWSTR filename, std::vector<std::uint8_t>* bytes) {
    HANDLE file =
        CreateFileW(filename, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    struct stat status {};
    const std::string path = platform::posix::PathToUtf8(filename);
    bool ok = stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    DWORD error = ok ? ERROR_SUCCESS : ERROR_RESOURCE_DATA_NOT_FOUND;
    while (ok && bytes->size() < kLargestImage) {
        const std::size_t used = bytes->size();
        bytes->resize(used + kReadChunk);
        DWORD read = 0;
        ok = ReadFile(file, bytes->data() + used, kReadChunk, &read, nullptr) != FALSE;
        error = ok ? ERROR_SUCCESS : GetLastError();
        bytes->resize(used + read);
        if (read == 0) {
            break;
        }
    }
    CloseHandle(file);
    SetLastError(error);
    return ok;
}

// The version block of a file; false with the last error set when the file cannot be read or
// holds none. Windows gives one code for every file that holds no usable version resource.
bool LoadVersionBlock(LPCWSTR filename, std::vector<std::uint8_t>* block) {
    std::vector<std::uint8_t> image;
    if (!ReadImageFile(filename, &image)) {
        return false;
    }
    platform::pe::VersionBlockLocation location;
    if (!platform::pe::FindVersionBlock(image.data(), image.size(), &location)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    block->assign(image.begin() + static_cast<std::ptrdiff_t>(location.offset),
                  image.begin() + static_cast<std::ptrdiff_t>(location.offset + location.size));
    return true;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR filename, LPDWORD handle) {
    if (handle != nullptr) {
        *handle = 0;
    }
    std::vector<std::uint8_t> block;
    if (!LoadVersionBlock(filename, &block)) {
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(LayoutSize(block.size()));
}

BOOL GetFileVersionInfoW(LPCWSTR filename, DWORD, DWORD size, LPVOID data) {
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::uint8_t> block;
    if (!LoadVersionBlock(filename, &block)) {
        return FALSE;
    }
    // Windows copies what fits and leaves the block's length claiming more, so that a later
    // query reads past the caller's buffer; a buffer too small for the whole layout is refused.
    if (size < LayoutSize(block.size())) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* out = static_cast<std::uint8_t*>(data);
    std::memcpy(out, block.data(), block.size());
    const std::size_t wideOffset = WideCopyOffset(block.size());
    std::memset(out + block.size(), 0, wideOffset - block.size());
    auto* wide = reinterpret_cast<WCHAR*>(out + wideOffset);
    for (std::size_t unit = 0; unit < block.size() / 2; ++unit) {
        wide[unit] = static_cast<WCHAR>(block[2 * unit] | (block[2 * unit + 1] << 8));
    }
    wide[block.size() / 2] = 0;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length) {
    if (buffer != nullptr) {
        *buffer = nullptr;
    }
    if (length != nullptr) {
        *length = 0;
    }
    if (block == nullptr || subBlock == nullptr || buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    const std::size_t blockSize = bytes[0] | (bytes[1] << 8);
    platform::pe::VersionValue value;
    if (!platform::pe::FindVersionValue(bytes, blockSize, subBlock, &value)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    const std::uint8_t* found = bytes + value.offset;
    if (value.isText) {
        found = bytes + WideCopyOffset(blockSize) + value.offset / 2 * sizeof(WCHAR);
    }
    // The caller may only read the data; the Windows signature hands it out as non-const.
    *buffer = const_cast<std::uint8_t*>(found);
    if (length != nullptr) {
        *length = value.valueLength;
    }
    return TRUE;
}

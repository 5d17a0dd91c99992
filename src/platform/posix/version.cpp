// Version resources of PE files (32- and 64-bit images), read with the portable reader, and the
// package notes of ELF files, shown as a version block that holds only the fixed record.
// Only the headers, the tables and the one resource or note are read, with positioned reads,
// so a version costs the same in a small file and a huge one.
//
// The data that GetFileVersionInfoW fills is laid out as:
//   [0, n)                 the VS_VERSIONINFO block as the file holds it, n being its wLength
//   [Align4(n), ...)       each of the block's n / 2 UTF-16 units widened to one WCHAR, then a 0
// Binary values (the fixed record, the translation table) are handed out from the block itself.
// Text values are handed out from the widened copy, so that callers read them as WCHAR text like
// every other wide text of this layer; on Windows the block's own units are that text.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/bytesource.h"
#include "platform/elfnote.h"
#include "platform/peversion.h"
#include "platform/posix/fileversion.h"
#include "platform/posix/internal.h"

namespace platform {
namespace posix {
namespace {

std::size_t WideCopyOffset(std::size_t blockSize) {
    return (blockSize + 3) & ~std::size_t{3};
}

std::size_t LayoutSize(std::size_t blockSize) {
    return WideCopyOffset(blockSize) + (blockSize / 2 + 1) * sizeof(WCHAR);
}

// What one version read may take from a file in all, the pages that bring in the readers'
// small requests included: the readers' own budgets bound what they ask for, and this bounds
// what tables whose entries lie a page or more apart make of it. A read beyond it fails, and
// the file holds no version.
constexpr std::uint64_t kLargestFileRead = 16u << 20;

// A regular file read on demand with positioned reads. The format readers ask for a few bytes
// at a time, mostly near each other, so small reads go through one page-sized window; the
// resource or note itself is read straight into place.
class FileBytes : public platform::ByteSource {
public:
    FileBytes(int descriptor, std::uint64_t size) : m_descriptor(descriptor), m_size(size) {}

    std::uint64_t Size() const override { return m_size; }

    // The errno of the read that failed, 0 when none did.
    int Error() const { return m_error; }

    bool Read(std::uint64_t offset, void* out, std::size_t length) override {
        if (offset > m_size || length > m_size - offset) {
            return false;
        }
        auto* bytes = static_cast<std::uint8_t*>(out);
        if (length > sizeof m_page) {
            return ReadAt(offset, bytes, length);
        }
        while (length > 0) {
            const std::uint64_t page = offset / sizeof m_page * sizeof m_page;
            const std::size_t pageLength =
                static_cast<std::size_t>(std::min<std::uint64_t>(sizeof m_page, m_size - page));
            if (!m_pageValid || page != m_pageOffset) {
                m_pageOffset = page;
                m_pageValid = ReadAt(page, m_page, pageLength);
                if (!m_pageValid) {
                    return false;
                }
            }
            const std::size_t at = static_cast<std::size_t>(offset - page);
            const std::size_t count = std::min(length, pageLength - at);
            std::memcpy(bytes, m_page + at, count);
            bytes += count;
            offset += count;
            length -= count;
        }
        return true;
    }

private:
    bool ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) {
        if (length > kLargestFileRead - m_taken) {
            return false;
        }
        m_taken += length;
        while (length > 0) {
            const ssize_t count = pread(m_descriptor, out, length, static_cast<off_t>(offset));
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count < 0) {
                m_error = errno;
                return false;
            }
            if (count == 0) {
                return false;  // the file shrank under the reader: it holds no version
            }
            out += count;
            offset += static_cast<std::uint64_t>(count);
            length -= static_cast<std::size_t>(count);
        }
        return true;
    }

    int m_descriptor;
    std::uint64_t m_size;
    std::uint8_t m_page[4096];
    std::uint64_t m_pageOffset = 0;
    bool m_pageValid = false;
    std::uint64_t m_taken = 0;
    int m_error = 0;
};

// The version block of a file: its version resource when it is a PE image, the fixed record of
// its package note when it is an ELF file.
bool ReadVersionBlock(platform::ByteSource& file, std::vector<std::uint8_t>* block) {
    platform::pe::VersionBlockLocation location;
    if (platform::pe::FindVersionBlock(file, &location)) {
        block->resize(location.size);
        return file.Read(location.offset, block->data(), block->size());
    }
    platform::pe::VersionNumbers version{};
    if (platform::elf::FindPackageVersion(file, &version)) {
        *block = platform::pe::BuildVersionBlock(version);
        return true;
    }
    return false;
}

// Reads a file through `read`, which gets its bytes; false with the last error set when the
// file cannot be opened or a read fails, and without a call when it is no regular file on a
// storage file system: a device or pipe holds no image, and a file of procfs or sysfs may wait
// for data.
template <typename Read>
bool ReadRegularFile(LPCWSTR filename, Read read) {
    HANDLE file =
        CreateFileW(filename, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    // Closed however the read ends, an allocation that fails on the way included.
    struct Closer {
        HANDLE handle;
        ~Closer() { CloseHandle(handle); }
    } closer{file};
    const int descriptor = platform::posix::FileDescriptorOf(file);
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        platform::posix::IsOnStorageFileSystem(descriptor)) {
        FileBytes bytes(descriptor, static_cast<std::uint64_t>(status.st_size));
        read(bytes);
        if (bytes.Error() != 0) {
            platform::posix::SetLastErrorFromErrno(bytes.Error());
            return false;
        }
    }
    return true;
}

// The version block of a file; false with the last error set when the file cannot be read or
// holds none. Windows gives one code for every file that holds no usable version resource.
bool LoadVersionBlock(LPCWSTR filename, std::vector<std::uint8_t>* block) {
    bool found = false;
    if (!ReadRegularFile(filename, [block, &found](platform::ByteSource& bytes) {
            found = ReadVersionBlock(bytes, block);
        })) {
        return false;
    }
    SetLastError(found ? ERROR_SUCCESS : ERROR_RESOURCE_DATA_NOT_FOUND);
    return found;
}

}  // namespace

platform::elf::PackageVersionRead ReadPackageVersionOfFile(LPCWSTR filename) {
    platform::elf::PackageVersionRead read;
    read.outcome = platform::elf::PackageVersionOutcome::Unreadable;
    bool isRegular = false;
    if (ReadRegularFile(filename,
                        [&read, &isRegular](platform::ByteSource& bytes) {
                            isRegular = true;
                            read = platform::elf::ReadPackageVersion(bytes);
                        }) &&
        !isRegular) {
        read.outcome = platform::elf::PackageVersionOutcome::NotElf;
    }
    return read;
}

}  // namespace posix
}  // namespace platform

using platform::posix::LayoutSize;
using platform::posix::LoadVersionBlock;
using platform::posix::WideCopyOffset;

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

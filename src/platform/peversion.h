// Reading the version resource out of the bytes of a PE image (32-bit PE32 and 64-bit PE32+),
// on every platform: the POSIX version functions are built on it, and on Windows it can be
// compared with the real ones.
//
// The input is untrusted: every offset, size and count is checked against the bytes at hand,
// every walk is bounded, and a malformed image gives "no version", never a read outside them.
// Multi-byte fields are little-endian, as in the file.
#ifndef VELMORA_PLATFORM_PEVERSION_H
#define VELMORA_PLATFORM_PEVERSION_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytesource.h"

namespace platform {
namespace pe {

// Where the VS_VERSIONINFO block of an image lies among the image's bytes.
struct VersionBlockLocation {
    std::size_t offset = 0;
    std::size_t size = 0;  // the block's own length field, which the resource's data holds
};

// Finds the version resource (type 16, name 1) of the image in [image, image + imageSize). Of
// several languages the US English one is taken, else the first, as Windows does when no
// localised version is asked for. False when the bytes are no PE image, hold no version
// resource, or the resource is cut short or points outside them.
bool FindVersionBlock(const std::uint8_t* image, std::size_t imageSize,
                      VersionBlockLocation* location);
// The same over a source read on demand: only the headers, the section table and the resource
// directory are read, however large the image, and within one budget of requests for the
// whole search, whatever the section table and the directories claim.
constexpr std::uint64_t kVersionBlockSearchRequests = 1u << 18;
bool FindVersionBlock(ByteSource& image, VersionBlockLocation* location);

// One value of a version block.
struct VersionValue {
    std::size_t offset = 0;         // of the value inside the block
    std::size_t byteSize = 0;       // of the value
    std::uint16_t valueLength = 0;  // as stored: UTF-16 units for text, bytes otherwise
    bool isText = false;
};

// Looks up a sub-block path such as L"\\StringFileInfo\\040904b0\\ProductVersion" or
// L"\\VarFileInfo\\Translation" in the block [block, block + blockSize), whose first node must
// fit in it. Components are separated by backslashes and compared without regard to ASCII
// case; empty components are skipped, so L"\\" and L"" name the root, whose value is the fixed
// record VS_FIXEDFILEINFO. Each wchar_t of the path holds one UTF-16 unit.
bool FindVersionValue(const std::uint8_t* block, std::size_t blockSize,
                      const std::wstring& subBlock, VersionValue* value);

// Four version numbers, most significant first: {2, 5, 14, 301} is 2.5.14.301.
using VersionNumbers = std::array<std::uint16_t, 4>;

// A version block that holds only the root and its fixed record, whose product and file
// versions are both `version`: how a file that carries its version some other way is shown.
std::vector<std::uint8_t> BuildVersionBlock(const VersionNumbers& version);

}  // namespace pe
}  // namespace platform

#endif  // VELMORA_PLATFORM_PEVERSION_H

// The package note of an ELF file on disk, read as the version calls read it, with the reason
// when it gives no version: what the configuration tool tells an author.
#ifndef VELMORA_PLATFORM_POSIX_FILEVERSION_H
#define VELMORA_PLATFORM_POSIX_FILEVERSION_H

#include "platform/elfnote.h"
#include "platform/posix/winapi.h"

namespace platform {
namespace posix {

// NotElf for a file that is no regular file on a storage file system; Unreadable when the
// file cannot be opened or read.
platform::elf::PackageVersionRead ReadPackageVersionOfFile(LPCWSTR filename);

}  // namespace posix
}  // namespace platform

#endif  // VELMORA_PLATFORM_POSIX_FILEVERSION_H

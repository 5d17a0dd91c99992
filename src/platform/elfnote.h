// Reading the product version out of an ELF file's package-metadata note, on every platform: the
// POSIX version functions show it as a version resource, and the fuzz target and the tests
// reach it through the same bytes.
//
// The note is the one that `ld --package-metadata=JSON` writes into ".note.package": owner
// "FDO", type 0xcafe1a7e, and a descriptor that holds a JSON object with a "version" text.
// 32- and 64-bit files of either byte order are read. The input is untrusted: every offset,
// size and count is checked against the file, absurd sizes are refused, and a malformed file
// gives "no version", never a read outside it.
#ifndef VELMORA_PLATFORM_ELFNOTE_H
#define VELMORA_PLATFORM_ELFNOTE_H

#include <cstddef>

#include "platform/bytesource.h"
#include "platform/peversion.h"

namespace platform {
namespace elf {

// The largest package descriptor read; the linker's JSON is a few hundred bytes.
constexpr std::size_t kLargestPackageDescriptor = 64 * 1024;

// The version numbers of the first package note of the file's note sections (or of its note
// segments, when it has no section table). Only the headers, the tables and that one note
// are read. False when the file is no ELF file, has no such note, or the note holds no version.
bool FindPackageVersion(ByteSource& file, pe::VersionNumbers* version);

// The version numbers of a package descriptor [text, text + size): a JSON object whose
// "version" member is a text that starts with dotted decimal numbers. Up to four are taken,
// missing ones are 0: "2.5.14-1" gives 2.5.14.0, "7" gives 7.0.0.0. Zero bytes after the JSON
// (the linker ends the text with one) are allowed. False for anything else, and for a number
// above 65535, which no version word can hold.
bool ParsePackageVersion(const char* text, std::size_t size, pe::VersionNumbers* version);

}  // namespace elf
}  // namespace platform

#endif  // VELMORA_PLATFORM_ELFNOTE_H

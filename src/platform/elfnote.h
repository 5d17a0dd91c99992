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
#include <cstdint>
#include <string>

#include "platform/bytesource.h"
#include "platform/peversion.h"

namespace platform {
namespace elf {

// The largest package descriptor read; the linker's JSON is a few hundred bytes.
constexpr std::size_t kLargestPackageDescriptor = 64 * 1024;

// The whole read of a file has one budget, whatever its tables claim: every section or segment
// entry is inspected once, and the notes of all note areas together are walked within
// kLargestNoteWalk bytes. A read that would go beyond the budget stops with no version. The
// budget counts the bytes asked of the source, and the requests, each of which costs at most
// one page of a file read on demand.
constexpr std::uint64_t kLargestNoteWalk = 1u << 20;
constexpr std::uint64_t kVersionReadBytes = 4u << 20;
constexpr std::uint64_t kVersionReadRequests = 1u << 20;

// Why a file gives the version it gives, or none.
enum class PackageVersionOutcome {
    Found,
    NotElf,           // no ELF header
    NoNote,           // no package note (or one larger than kLargestPackageDescriptor)
    NotJson,          // the note's descriptor is no JSON object
    NoVersionText,    // the object has no "version" member that is a text
    NotANumber,       // the version text does not start with a decimal number
    NumberTooLarge,   // a number of it is above 65535, which no version word can hold
    BeyondTheBudget,  // the tables would cost more than the read's budget
    Unreadable,       // the source failed a read inside its size
};

struct PackageVersionRead {
    PackageVersionOutcome outcome = PackageVersionOutcome::NotElf;
    std::string versionText;  // the "version" member's text, once there is one
    pe::VersionNumbers version{};
};

// The version numbers of the first package note of the file's note sections (or of its note
// segments, when it has no section table). Only the headers, the tables and that one note
// are read, within the budget above.
PackageVersionRead ReadPackageVersion(ByteSource& file);
// The same, its numbers alone: false when the file is no ELF file, has no such note, or the
// note holds no version.
bool FindPackageVersion(ByteSource& file, pe::VersionNumbers* version);

// The version of a package descriptor [text, text + size): a JSON object whose "version"
// member is a text that starts with dotted decimal numbers. Up to four are taken, missing ones
// are 0: "2.5.14-1" gives 2.5.14.0, "7" gives 7.0.0.0. A package of "type" "deb" or "rpm"
// writes an epoch before the version ("1:2.5.14-1"), which is skipped. Zero bytes after the
// JSON (the linker ends the text with one) are allowed. Anything else gives no version, as
// does a number above 65535.
PackageVersionRead ReadDescriptorVersion(const char* text, std::size_t size);
bool ParsePackageVersion(const char* text, std::size_t size, pe::VersionNumbers* version);

}  // namespace elf
}  // namespace platform

#endif  // VELMORA_PLATFORM_ELFNOTE_H

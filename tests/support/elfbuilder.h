// Builds small synthetic ELF files (32- or 64-bit, either byte order) that carry notes, for
// tests that read the package note.
//
// A file has the ELF header, one note program header per note area, the note areas, and, when
// asked for, a section table of a null section and one note section per area.
#ifndef VELMORA_TESTS_SUPPORT_ELFBUILDER_H
#define VELMORA_TESTS_SUPPORT_ELFBUILDER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct ElfNote {
    std::string owner;  // written with its terminating zero, which the name size counts
    std::uint32_t type = 0;
    std::string descriptor;
};

// The package note as the linker writes it: owner "FDO", type 0xcafe1a7e, the JSON text and a
// terminating zero.
ElfNote PackageNote(const std::string& json);

struct ElfSpec {
    bool is64Bit = true;
    bool bigEndian = false;
    bool withSectionTable = true;  // without it, the notes are found through the note segments
    std::uint32_t noteAlignment = 4;
    // Each inner list is one note area (section and segment) holding those notes in order.
    std::vector<std::vector<ElfNote>> noteAreas;
};

struct ElfImage {
    std::string bytes;
    std::vector<std::size_t> notes;  // the file offset of every note, area by area
};

ElfImage BuildElfImage(const ElfSpec& spec);

}  // namespace testsupport

#endif  // VELMORA_TESTS_SUPPORT_ELFBUILDER_H

// Builds small synthetic PE images (32-bit PE32 or 64-bit PE32+) with or without a version
// resource, for tests that read version resources.
//
// An image has a header page, a ".text" section (RVA 0x1000) and a ".rsrc" section (RVA 0x2000)
// whose resource directory holds an application manifest (type 24) and, when asked for, the
// version resource (type 16, name 1) in one or more languages. The images load as data files
// on Windows.
#ifndef VELMORA_TESTS_SUPPORT_PEBUILDER_H
#define VELMORA_TESTS_SUPPORT_PEBUILDER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/tempdir.h"

namespace testsupport {

struct PeVersionSpec {
    bool is64Bit = false;
    bool withVersionResource = true;
    // Four 16-bit numbers each, most significant first: {2, 5, 14, 301} is 2.5.14.301.
    std::array<std::uint16_t, 4> fileVersion{1, 0, 0, 0};
    std::array<std::uint16_t, 4> productVersion{1, 0, 0, 0};
    // The resource's language and the string table's language and code page ("040904b0").
    std::uint16_t language = 0x0409;
    std::uint16_t codePage = 0x04B0;
    // Key and value of each string of the string table, as UTF-16 units; none gives an image
    // without a StringFileInfo block.
    std::vector<std::pair<std::wstring, std::wstring>> strings;
};

// Where the parts of a built image lie, as file offsets, for tests that damage them.
struct PeLayout {
    std::size_t peHeader = 0;  // "PE\0\0"
    std::size_t optionalHeader = 0;
    std::size_t dataDirectories = 0;  // the first data directory entry
    std::size_t sectionTable = 0;
    std::size_t resourceSection = 0;   // the resource directory's root
    std::size_t versionTypeEntry = 0;  // the root's entry for type 16 (0 when absent)
    std::size_t versionNames = 0;      // the directory of the version resource's names
    std::size_t versionLanguages = 0;  // the directory of its languages
    std::size_t versionDataEntry = 0;  // its data entry (RVA, size, code page, reserved)
    std::size_t versionBlock = 0;      // the VS_VERSIONINFO block
    std::size_t versionBlockSize = 0;
};

struct PeImage {
    std::string bytes;
    PeLayout layout;
};

// A whole image, with the offsets of the parts of spec's version resource. Each of
// otherLanguages adds a version resource in its own language under the same name.
PeImage BuildPeImage(const PeVersionSpec& spec,
                     const std::vector<PeVersionSpec>& otherLanguages = {});

// Writes bytes to the file `name` of `directory` (created or replaced) and returns its path
// as UTF-16 text, as the version functions take it.
std::wstring WriteFileOf(const TempDir& directory, const std::string& name,
                         const std::string& bytes);

// An image whose file version (1.2.3.4) and product version (2.5.14.301) differ, so that a reader
// that confuses them is caught.
PeVersionSpec DistinctVersions(bool is64Bit);

}  // namespace testsupport

#endif  // VELMORA_TESTS_SUPPORT_PEBUILDER_H

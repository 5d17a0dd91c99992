// The version calls on ELF files: package notes as the linker writes them, notes built to
// order, and huge sparse files, of which only the headers and the note are read.
#include "platform/platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "public/util/common.h"
#include "support/elfbuilder.h"
#include "support/pebuilder.h"
#include "support/versiondata.h"

namespace {

using testsupport::BuildElfImage;
using testsupport::ElfSpec;
using testsupport::LoadVersionData;
using testsupport::PackageNote;
using testsupport::TempDir;
using testsupport::WriteFileOf;

std::wstring FixturePath(const std::string& name) {
    const std::string path = std::string(VELMORA_PACKAGE_NOTE_DIR) + "/" + name;
    return std::wstring(path.begin(), path.end());
}

struct Expected {
    std::wstring threeFields;
    std::wstring fourFields;
};

// What the version calls give for a file: the fixed record's product and file versions must be
// one, since a note holds one version; a file without a version fails as Windows fails.
void ExpectVersion(const std::wstring& path, const Expected& expected) {
    const std::string name(path.begin(), path.end());
    EXPECT_EQ(GetVersionText(path, 3), expected.threeFields) << name;
    EXPECT_EQ(GetVersionText(path, 4), expected.fourFields) << name;
    SetLastError(ERROR_SUCCESS);
    const std::vector<std::uint8_t> data = LoadVersionData(path);
    if (expected.fourFields.empty()) {
        EXPECT_TRUE(data.empty()) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND)) << name;
        return;
    }
    ASSERT_FALSE(data.empty()) << name;
    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &value, &length)) << name;
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS) << name;
    EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS) << name;
    EXPECT_FALSE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904b0\\ProductVersion", &value,
                                &length));
}

TEST(ElfVersion, ReadsTheNotesTheLinkerWrites) {
    struct Case {
        const char* file;
        Expected expected;
    };
    const Case kCases[] = {
        {"packagenote-deb", {L"2.5.14", L"2.5.14.0"}},
        {"packagenote-one-number", {L"7.0.0", L"7.0.0.0"}},
        {"packagenote-four-numbers", {L"3.1.4", L"3.1.4.1592"}},
        {"packagenote-library.so", {L"4.2.0", L"4.2.0.0"}},
        {"packagenote-no-version", {}},
        {"packagenote-number-version", {}},
        {"packagenote-word-version", {}},
    };
    for (const Case& testCase : kCases) {
        ExpectVersion(FixturePath(testCase.file), testCase.expected);
    }
    WCHAR self[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    ExpectVersion(self, {});  // linked without a note
}

TEST(ElfVersion, ReadsNotesOfEveryKindOfFile) {
    TempDir directory;
    for (const bool is64Bit : {false, true}) {
        for (const bool bigEndian : {false, true}) {
            ElfSpec spec;
            spec.is64Bit = is64Bit;
            spec.bigEndian = bigEndian;
            spec.noteAreas = {{PackageNote(R"({"version":"65535.0.32768.1"})")}};
            ExpectVersion(WriteFileOf(directory, "module", BuildElfImage(spec).bytes),
                          {L"65535.0.32768", L"65535.0.32768.1"});
        }
    }
    ElfSpec truncated;
    truncated.noteAreas = {{PackageNote(R"({"version":"2.5"})")}};
    const std::string bytes = BuildElfImage(truncated).bytes;
    ExpectVersion(WriteFileOf(directory, "cut", bytes.substr(0, bytes.size() - 1)), {});
}

// A file of `size` bytes whose first bytes are `head` and whose rest is a hole.
std::wstring WriteSparseFile(const TempDir& directory, const std::string& name,
                             const std::string& head, off_t size) {
    const std::wstring path = WriteFileOf(directory, name, head);
    const std::string narrow(path.begin(), path.end());
    const int descriptor = open(narrow.c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(descriptor, 0);
    EXPECT_EQ(ftruncate(descriptor, size), 0);
    close(descriptor);
    return path;
}

TEST(ElfVersion, HugeFilesReadLikeSmallOnes) {
    TempDir directory;
    ElfSpec spec;
    spec.noteAreas = {{PackageNote(R"({"version":"2.5.14-1"})")}};
    const std::string elf = BuildElfImage(spec).bytes;
    const std::string pe = testsupport::BuildPeImage(testsupport::DistinctVersions(true)).bytes;
    for (const off_t size : {off_t{256} << 20, off_t{5} << 30}) {
        SCOPED_TRACE(size);
        ExpectVersion(WriteSparseFile(directory, "elf", elf, size), {L"2.5.14", L"2.5.14.0"});
        const std::wstring pePath = WriteSparseFile(directory, "pe", pe, size);
        EXPECT_EQ(GetVersionText(pePath, 4), L"2.5.14.301");
    }
}

// The bytes this process has read so far, as the kernel counts them: an oracle that sees every
// read the library makes, pages its readers bring in included.
std::uint64_t BytesReadByThisProcess() {
    std::ifstream io("/proc/self/io");
    std::string field;
    std::uint64_t value = 0;
    while (io >> field >> value) {
        if (field == "rchar:") {
            return value;
        }
    }
    return 0;
}

// A section table of 65,535 entries of 65,535 bytes each, all in a hole: each entry's fields lie
// on a page of their own, so the readers' few bytes per entry would bring in 256 MiB of pages.
// The whole read takes at most its ceiling from the file.
TEST(ElfVersion, TablesSpreadOverTheFileReadWithinTheCeiling) {
    constexpr std::uint64_t kEntries = 65535;
    constexpr std::uint64_t kEntrySize = 65535;
    std::string head(64, '\0');
    head.replace(0, 7,
                 std::string("\x7F"
                             "ELF\x02\x01\x01",
                             7));
    head[0x28] = 64;  // the section table follows the header
    head[0x3A] = head[0x3B] = head[0x3C] = head[0x3D] = '\xFF';
    TempDir directory;
    const std::wstring path =
        WriteSparseFile(directory, "spread", head, static_cast<off_t>(64 + kEntries * kEntrySize));
    ASSERT_NE(BytesReadByThisProcess(), 0u) << "no /proc/self/io to count with";
    const std::uint64_t before = BytesReadByThisProcess();
    EXPECT_EQ(GetFileVersionInfoSizeW(path.c_str(), nullptr), 0u);
    EXPECT_LE(BytesReadByThisProcess() - before, std::uint64_t{17} << 20);
}

}  // namespace

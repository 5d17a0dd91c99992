// The portable reader of package notes, on descriptors and ELF files built to order and on
// damaged copies.
#include "platform/elfnote.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/elfbuilder.h"

namespace {

using platform::elf::FindPackageVersion;
using platform::elf::ParsePackageVersion;
using platform::pe::VersionNumbers;
using testsupport::BuildElfImage;
using testsupport::ElfImage;
using testsupport::ElfNote;
using testsupport::ElfSpec;
using testsupport::PackageNote;

constexpr VersionNumbers kNone{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};  // what a miss leaves untouched
constexpr char kDebianNote[] = R"({"type":"deb","name":"host","version":"2.5.14-1"})";

VersionNumbers VersionOfText(const std::string& text) {
    VersionNumbers version = kNone;
    if (!ParsePackageVersion(text.data(), text.size(), &version)) {
        EXPECT_EQ(version, kNone) << text;
    }
    return version;
}

VersionNumbers VersionOfFile(const std::string& bytes) {
    platform::MemoryBytes source(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    VersionNumbers version = kNone;
    if (!FindPackageVersion(source, &version)) {
        EXPECT_EQ(version, kNone);
    }
    return version;
}

TEST(ParsePackageVersion, TakesTheLeadingDottedNumbersOfTheVersionText) {
    struct Case {
        std::string text;
        VersionNumbers version;
    };
    const Case kCases[] = {
        {kDebianNote, {2, 5, 14, 0}},
        {R"({"version":"7"})", {7, 0, 0, 0}},
        {R"({"version":"3.1.4.1592"})", {3, 1, 4, 1592}},
        {R"({"version":"1.2.3.4.5"})", {1, 2, 3, 4}},
        {R"({"version":"10.0~rc1+dfsg"})", {10, 0, 0, 0}},
        {R"({"version":"2.5.-1"})", {2, 5, 0, 0}},
        {R"({"version":"2..5"})", {2, 0, 0, 0}},
        {R"({"version":"0.0.0.0"})", {0, 0, 0, 0}},
        {R"({"version":"65535.00012.0"})", {65535, 12, 0, 0}},
        {R"({"name":"a,b","version":"4.2","architecture":"amd64"})", {4, 2, 0, 0}},
        {" \n{\"version\" : \"5.1\"}\n", {5, 1, 0, 0}},
        {std::string(R"({"version":"2.5"})") + std::string(3, '\0'), {2, 5, 0, 0}},
        // Debian and RPM versions may start with an epoch, which is no part of the version.
        {R"({"type":"deb","version":"1:2.5.14-1"})", {2, 5, 14, 0}},
        {R"({"type":"rpm","version":"12:3.4-1.fc40"})", {3, 4, 0, 0}},
        {R"({"type":"deb","version":"2.5.14-1"})", {2, 5, 14, 0}},
        {R"({"type":"deb","version":"1:"})", kNone},
        {R"({"type":"deb","version":":2.5"})", kNone},
        {R"({"type":"pypi","version":"1:2.5.14"})", {1, 0, 0, 0}},
        {R"({"type":"DEB","version":"1:2.5.14"})", {1, 0, 0, 0}},
        {R"({"version":"1:2.5.14"})", {1, 0, 0, 0}},
        {R"({"type":1,"version":"1:2.5.14"})", {1, 0, 0, 0}},
        // No version: nothing numeric in front, numbers no version word holds, no text.
        {R"({"version":"v2.5"})", kNone},
        {R"({"version":" 2.5"})", kNone},
        {R"({"version":""})", kNone},
        {R"({"version":"65536.1"})", kNone},
        {R"({"version":"99999999999999999999"})", kNone},
        {R"({"version":2.5})", kNone},
        {R"({"version":null})", kNone},
        {R"({"version":["2.5"]})", kNone},
        {R"({"Version":"2.5"})", kNone},
        {R"({"type":"deb","name":"host"})", kNone},
        {R"(["2.5"])", kNone},
        {R"("2.5")", kNone},
        {"version=2.5", kNone},
        {R"({"version":"2.5")", kNone},
        {R"({"version":"2.5"} x)", kNone},
        {R"({"version":"2.5"}{})", kNone},
        {std::string("{\"version\":\"2.5\"}\0x", 19), kNone},
        {"", kNone},
        {std::string(1, '\0'), kNone},
    };
    for (const Case& testCase : kCases) {
        EXPECT_EQ(VersionOfText(testCase.text), testCase.version) << testCase.text;
    }
}

ElfNote OtherNote(const std::string& owner, std::uint32_t type, std::size_t size) {
    return {owner, type, std::string(size, '\x5A')};
}

TEST(FindPackageVersion, ReadsThePackageNoteOfEveryKindOfFile) {
    const ElfNote package = PackageNote(kDebianNote);
    const ElfNote buildId = OtherNote("GNU", 3, 20);
    const ElfNote abiTag = OtherNote("GNU", 1, 16);
    struct Case {
        const char* name;
        bool is64Bit;
        bool bigEndian;
        bool withSectionTable;
        std::uint32_t alignment;
        std::vector<std::vector<ElfNote>> areas;
        VersionNumbers version;
    };
    const Case kCases[] = {
        {"64-bit", true, false, true, 4, {{package}}, {2, 5, 14, 0}},
        {"32-bit", false, false, true, 4, {{package}}, {2, 5, 14, 0}},
        {"64-bit big-endian", true, true, true, 4, {{package}}, {2, 5, 14, 0}},
        {"32-bit big-endian", false, true, true, 4, {{package}}, {2, 5, 14, 0}},
        {"segments only", true, false, false, 4, {{buildId}, {package}}, {2, 5, 14, 0}},
        {"among other notes", true, false, true, 4, {{buildId, abiTag, package}}, {2, 5, 14, 0}},
        {"in a later section",
         false,
         false,
         true,
         4,
         {{abiTag}, {buildId}, {package}},
         {2, 5, 14, 0}},
        {"8-aligned notes",
         true,
         false,
         true,
         8,
         {{OtherNote("GNU", 5, 12), package}},
         {2, 5, 14, 0}},
        {"the first of two",
         true,
         false,
         true,
         4,
         {{package, PackageNote(R"({"version":"9.9"})")}},
         {2, 5, 14, 0}},
        {"no notes", true, false, true, 4, {}, kNone},
        {"other notes only", true, false, true, 4, {{buildId, abiTag}}, kNone},
        {"other owner", true, false, true, 4, {{{"GNU", package.type, package.descriptor}}}, kNone},
        {"owner without its zero",
         true,
         false,
         true,
         4,
         {{{"FD", package.type, package.descriptor}}},
         kNone},
        {"longer owner",
         true,
         false,
         true,
         4,
         {{{"FDOX", package.type, package.descriptor}}},
         kNone},
        {"other type", true, false, true, 4, {{{"FDO", 0xcafe1a7f, package.descriptor}}}, kNone},
        {"not JSON", true, false, true, 4, {{PackageNote("version 2.5.14")}}, kNone},
        {"no version", true, false, true, 4, {{PackageNote(R"({"type":"deb"})")}}, kNone},
        {"a number for a version",
         true,
         false,
         true,
         4,
         {{PackageNote(R"({"version":2})")}},
         kNone},
        {"an empty descriptor", true, false, true, 4, {{{"FDO", package.type, ""}}}, kNone},
        {"a bad first of two",
         true,
         false,
         true,
         4,
         {{PackageNote(R"({"name":"x"})")}, {package}},
         kNone},
        {"oversized",
         true,
         false,
         true,
         4,
         {{PackageNote(R"({"version":"2.5","pad":")" +
                       std::string(platform::elf::kLargestPackageDescriptor, 'x') + "\"}")}},
         kNone},
    };
    for (const Case& testCase : kCases) {
        ElfSpec spec;
        spec.is64Bit = testCase.is64Bit;
        spec.bigEndian = testCase.bigEndian;
        spec.withSectionTable = testCase.withSectionTable;
        spec.noteAlignment = testCase.alignment;
        spec.noteAreas = testCase.areas;
        EXPECT_EQ(VersionOfFile(BuildElfImage(spec).bytes), testCase.version) << testCase.name;
    }
}

TEST(FindPackageVersion, FindsNothingInOtherFiles) {
    const std::string kFiles[] = {
        "",
        "\x7F"
        "ELF",
        std::string("\x7F"
                    "ELF\x03\x01\x01",
                    7) +
            std::string(64, '\0'),  // no such class
        std::string("\x7F"
                    "ELF\x02\x03\x01",
                    7) +
            std::string(64, '\0'),  // no such order
        std::string("MZ") + std::string(510, '\0'),
        "not a file at all",
    };
    for (const std::string& bytes : kFiles) {
        EXPECT_EQ(VersionOfFile(bytes), kNone) << bytes.size();
    }
}

// Every cut and every damaged byte gives a version or none, never a read outside the file; a
// cut file has no version, since the table or the note it names runs past its end.
TEST(FindPackageVersion, DamagedFilesFailCleanly) {
    for (const bool withSectionTable : {true, false}) {
        ElfSpec spec;
        spec.withSectionTable = withSectionTable;
        spec.noteAreas = {{OtherNote("GNU", 3, 20), PackageNote(kDebianNote)}};
        const ElfImage image = BuildElfImage(spec);
        for (std::size_t size = 0; size < image.bytes.size(); ++size) {
            EXPECT_EQ(VersionOfFile(image.bytes.substr(0, size)), kNone) << "cut at " << size;
        }
        for (std::size_t offset = 0; offset < image.bytes.size(); ++offset) {
            for (const char mask : {'\xFF', '\x80', '\x01'}) {
                std::string damaged = image.bytes;
                damaged[offset] = static_cast<char>(damaged[offset] ^ mask);
                VersionOfFile(damaged);
            }
        }
    }
}

// Why a descriptor gives no version: what the tool tells an author about a host.
TEST(ReadDescriptorVersion, SaysWhyThereIsNoVersion) {
    using platform::elf::PackageVersionOutcome;
    struct Case {
        std::string text;
        PackageVersionOutcome outcome;
        const char* versionText;
    };
    const Case kCases[] = {
        {kDebianNote, PackageVersionOutcome::Found, "2.5.14-1"},
        {R"({"version":"v2.5.14"})", PackageVersionOutcome::NotANumber, "v2.5.14"},
        {R"({"type":"deb","version":"1:v2"})", PackageVersionOutcome::NotANumber, "1:v2"},
        {R"({"version":""})", PackageVersionOutcome::NotANumber, ""},
        {R"({"version":"70000"})", PackageVersionOutcome::NumberTooLarge, "70000"},
        {R"({"version":2})", PackageVersionOutcome::NoVersionText, ""},
        {R"({"name":"host"})", PackageVersionOutcome::NoVersionText, ""},
        {"version 2.5", PackageVersionOutcome::NotJson, ""},
        {"[]", PackageVersionOutcome::NotJson, ""},
    };
    for (const Case& testCase : kCases) {
        const platform::elf::PackageVersionRead read =
            platform::elf::ReadDescriptorVersion(testCase.text.data(), testCase.text.size());
        EXPECT_EQ(read.outcome, testCase.outcome) << testCase.text;
        EXPECT_EQ(read.versionText, testCase.versionText) << testCase.text;
    }
}

}  // namespace

// The tool's files: every input it cannot use is refused with one message, and an output file
// is written whole or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "files.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

std::string PathText(const testsupport::TempDir& directory, const std::string& name) {
    return directory.Path(name).string();
}

// The directory's entries, to see that no temporary file is left behind.
std::vector<std::string> Entries(const testsupport::TempDir& directory) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReadTextFile, ReadsTheBytesUnchanged) {
    testsupport::TempDir directory;
    const std::string strBytes = "{\r\n  \"a\": \"\xc3\xa9\"\r\n}";
    directory.WriteFile("settings.json", strBytes);
    const tool::FileContent file = tool::ReadTextFile(PathText(directory, "settings.json"));
    ASSERT_TRUE(file.ok) << file.error;
    EXPECT_EQ(file.content, strBytes);
}

TEST(ReadTextFile, RefusesWhatIsNoTextFile) {
    testsupport::TempDir directory;
    directory.MakeDirectories("folder");
    directory.WriteFile("binary.bin", std::string("MZ\x90\0\3\0", 6));
    {
        // Sparse: the size is refused before anything is read.
        std::ofstream huge(directory.Path("huge.json"), std::ios::binary);
    }
    fs::resize_file(directory.Path("huge.json"), tool::kMaxInputSize + 1);
    struct Case {
        std::string name;
        const char* reason;
    };
    const Case cases[] = {
        {"missing.json", "no such file"},
        {"folder", "is a directory"},
        {"binary.bin", "is a binary file"},
        {"huge.json", "is too large"},
    };
    for (const Case& item : cases) {
        const std::string strPath = PathText(directory, item.name);
        const tool::FileContent file = tool::ReadTextFile(strPath);
        EXPECT_FALSE(file.ok) << item.name;
        EXPECT_EQ(file.error.rfind(strPath + ": ", 0), 0u) << file.error;
        EXPECT_NE(file.error.find(item.reason), std::string::npos) << file.error;
        EXPECT_EQ(file.error.find('\n'), std::string::npos) << file.error;
    }
}

TEST(WriteFileAtomically, ReplacesTheFileWhole) {
    testsupport::TempDir directory;
    directory.WriteFile("out.json", "old content that is longer");
    std::string strError;
    ASSERT_TRUE(tool::WriteFileAtomically(PathText(directory, "out.json"), "new", &strError))
        << strError;
    EXPECT_EQ(directory.ReadFile("out.json"), "new");
    EXPECT_EQ(Entries(directory), std::vector<std::string>{"out.json"});
}

TEST(WriteFileAtomically, LeavesNothingBehindOnFailure) {
    testsupport::TempDir directory;
    directory.MakeDirectories("folder");
    const std::string targets[] = {
        PathText(directory, "folder"),                // a directory stands there
        PathText(directory, "missing/dir/out.json"),  // its directory does not exist
    };
    for (const std::string& target : targets) {
        std::string strError;
        EXPECT_FALSE(tool::WriteFileAtomically(target, "content", &strError)) << target;
        EXPECT_EQ(strError.rfind(target + ": ", 0), 0u) << strError;
        EXPECT_EQ(Entries(directory), std::vector<std::string>{"folder"});
        EXPECT_TRUE(fs::is_empty(directory.Path("folder")));
    }
}

}  // namespace

namespace {

// Paths are UTF-8 on every platform, so names outside the ANSI code page work on Windows too.
TEST(FilesUtf8Paths, NonAsciiNamesReadAndWrite) {
    testsupport::TempDir directory;
    const std::string strName =
        "Gr\xC3\xBC\xC3\x9F"
        "e-\xE8\xAE\xBE\xE7\xBD\xAE.json";
    const std::string strPath = directory.Path().u8string() + "/" + strName;
    std::string strError;
    ASSERT_TRUE(tool::WriteFileAtomically(strPath, "{}\n", &strError)) << strError;
    EXPECT_TRUE(std::filesystem::exists(directory.Path() / std::filesystem::u8path(strName)));
    const tool::FileContent file = tool::ReadTextFile(strPath);
    ASSERT_TRUE(file.ok) << file.error;
    EXPECT_EQ(file.content, "{}\n");
}

}  // namespace

// The tool's files: every input it cannot use is refused with one message, an output file is
// written whole or not at all, every write to standard output is checked, and an exception that
// escapes is one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "commands.h"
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
    // A NUL too: the library reads the file up to it.
    const std::string strBytes = std::string("{\r\n  \"a\": \"\xc3\xa9\"\r\n}\0MZ", 20);
    directory.WriteFile("settings.json", strBytes);
    const tool::FileContent file = tool::ReadTextFile(PathText(directory, "settings.json"));
    ASSERT_TRUE(file.ok) << file.error;
    EXPECT_EQ(file.content, strBytes);
}

TEST(ReadTextFile, RefusesWhatIsNoTextFile) {
    testsupport::TempDir directory;
    directory.MakeDirectories("folder");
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

TEST(WriteOutputFile, ReplacesTheFileWhole) {
    testsupport::TempDir directory;
    directory.WriteFile("out.json", "old content that is longer");
    std::string strError;
    ASSERT_TRUE(tool::WriteOutputFile(PathText(directory, "out.json"), "new", &strError))
        << strError;
    EXPECT_EQ(directory.ReadFile("out.json"), "new");
    EXPECT_EQ(Entries(directory), std::vector<std::string>{"out.json"});
}

TEST(WriteOutputFile, LeavesNothingBehindOnFailure) {
    testsupport::TempDir directory;
    directory.MakeDirectories("folder");
    const std::string targets[] = {
        PathText(directory, "folder"),                // a directory stands there
        PathText(directory, "missing/dir/out.json"),  // its directory does not exist
    };
    for (const std::string& target : targets) {
        std::string strError;
        EXPECT_FALSE(tool::WriteOutputFile(target, "content", &strError)) << target;
        EXPECT_EQ(strError.rfind(target + ": ", 0), 0u) << strError;
        EXPECT_EQ(Entries(directory), std::vector<std::string>{"folder"});
        EXPECT_TRUE(fs::is_empty(directory.Path("folder")));
    }
}

TEST(OutputFile, AnOutputNotCommittedLeavesTheTargetAsItWas) {
    testsupport::TempDir directory;
    directory.WriteFile("out.json", "old");
    {
        tool::OutputFile file;
        std::string strError;
        ASSERT_TRUE(file.Open(PathText(directory, "out.json"), &strError)) << strError;
        ASSERT_TRUE(file.Write("new, in part", &strError)) << strError;
    }
    EXPECT_EQ(directory.ReadFile("out.json"), "old");
    EXPECT_EQ(Entries(directory), std::vector<std::string>{"out.json"});
}

// A descriptor open only for reading refuses every write, as a full disk or a closed pipe
// would.
TEST(DescriptorBuffer, AFailedWriteFailsTheStreamAndTheRun) {
    testsupport::TempDir directory;
    directory.WriteFile("read-only.txt", "");
    std::FILE* file = std::fopen(PathText(directory, "read-only.txt").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    tool::DescriptorBuffer buffer(fileno(file));
    std::ostream out(&buffer);
    // Small writes that the buffer holds fail at the flush; a large one at once.
    for (const std::size_t nSize : {std::size_t(10), std::size_t(100000)}) {
        out.clear();
        out << std::string(nSize, 'x');
        std::ostringstream err;
        EXPECT_EQ(tool::FinishOutput(tool::kExitSuccess, out, buffer, err), tool::kExitFailure);
        EXPECT_FALSE(buffer.Failure().empty());
        const std::string strErr = err.str();
        EXPECT_EQ(strErr.rfind("velmora: standard output: cannot be written: ", 0), 0u) << strErr;
        EXPECT_EQ(std::count(strErr.begin(), strErr.end(), '\n'), 1) << strErr;
    }
    std::fclose(file);
}

TEST(DescriptorBuffer, WritesEveryByteInOrder) {
    testsupport::TempDir directory;
    std::FILE* file = std::fopen(PathText(directory, "out.txt").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::string strExpected;
    {
        tool::DescriptorBuffer buffer(fileno(file));
        std::ostream out(&buffer);
        for (int i = 0; i < 3000; ++i) {
            const std::string strPiece =
                std::string(static_cast<std::size_t>(i % 97) * 7, 'a') + std::to_string(i) + "\n";
            out << strPiece;
            strExpected += strPiece;
        }
        std::ostringstream err;
        EXPECT_EQ(tool::FinishOutput(tool::kExitFailure, out, buffer, err), tool::kExitFailure);
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(buffer.Failure(), "");
    }
    std::fclose(file);
    EXPECT_EQ(directory.ReadFile("out.txt"), strExpected);
}

TEST(ReportUnexpectedException, OneLineAndStatusOne) {
    struct Case {
        void (*raise)();
        const char* expected;
    };
    const Case cases[] = {
        {[] { throw std::runtime_error("first\nsecond"); },
         "velmora: internal failure: first second\n"},
        {[] { throw 7; }, "velmora: internal failure: an exception of unknown type\n"},
    };
    for (const Case& item : cases) {
        std::ostringstream err;
        int iStatus = -1;
        try {
            item.raise();
        } catch (...) {
            iStatus = tool::ReportUnexpectedException(err);
        }
        EXPECT_EQ(iStatus, tool::kExitFailure);
        EXPECT_EQ(err.str(), item.expected);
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
    ASSERT_TRUE(tool::WriteOutputFile(strPath, "{}\n", &strError)) << strError;
    EXPECT_TRUE(std::filesystem::exists(directory.Path() / std::filesystem::u8path(strName)));
    const tool::FileContent file = tool::ReadTextFile(strPath);
    ASSERT_TRUE(file.ok) << file.error;
    EXPECT_EQ(file.content, "{}\n");
}

}  // namespace

namespace {

// The temporary file beside the target has a name that fits wherever the target's does: the
// longest names a file system takes are written like any other.
TEST(WriteOutputFile, TheLongestNamesAreWritten) {
    const std::string names[] = {
        std::string(250, 'n') + ".json",  // 255 bytes and units, the longest
        // 85 characters of three bytes each: 255 bytes, 85 UTF-16 units.
        [] {
            std::string strName;
            for (int i = 0; i < 85; ++i) {
                strName += "\xE8\xAE\xBE";
            }
            return strName;
        }(),
    };
    for (const std::string& name : names) {
        testsupport::TempDir directory;
        const std::string strPath = directory.Path().u8string() + "/" + name;
        std::string strError;
        ASSERT_TRUE(tool::WriteOutputFile(strPath, "first", &strError)) << strError;
        ASSERT_TRUE(tool::WriteOutputFile(strPath, "second", &strError)) << strError;
        const tool::FileContent file = tool::ReadTextFile(strPath);
        EXPECT_EQ(file.content, "second") << file.error;
        EXPECT_EQ(Entries(directory).size(), 1u);
    }
}

}  // namespace

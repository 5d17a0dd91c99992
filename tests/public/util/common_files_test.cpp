// The file-system helpers on real directory trees, through the platform layer (the real
// Windows API in the Windows lane).
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "public/util/common.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// Names outside ASCII, one of them outside the Basic Multilingual Plane (a surrogate pair).
const std::string kUnicodeName = "\xC3\xA9t\xC3\xA9-\xF0\x9F\x98\x80.txt";

class CopyFolderTest : public ::testing::Test {
protected:
    // Wine run by root opens read-only files for writing, as root may on POSIX; Windows
    // itself never replaces a read-only file.
    bool WineIgnoresReadOnly() const {
        HMODULE ntdll = GetModuleHandleW(L"ntdll");
        if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) {
            return false;
        }
        m_dir.WriteFile("probe", "");
        m_dir.SetReadOnly("probe", true);
        return std::ofstream(m_dir.Path("probe"), std::ios::app).good();
    }

    TempDir m_dir;
};

TEST_F(CopyFolderTest, CopiesTheTreeSkippingFoldersThatBeginWithAFullStop) {
    m_dir.WriteFile("src/a.txt", "alpha");
    m_dir.WriteFile("src/.profile", "hidden file");
    m_dir.WriteFile("src/" + kUnicodeName, "unicode");
    m_dir.WriteFile("src/sub/b.bin", std::string("\0\x01\xFF", 3));
    m_dir.WriteFile("src/sub/deeper/c", "");
    m_dir.WriteFile("src/.git/config", "skipped");
    m_dir.MakeDirectories("src/empty");
    // An existing destination file is replaced.
    m_dir.WriteFile("dst/a.txt", "old contents, longer than the new");

    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CopyFolder(m_dir.WidePath("dst"), m_dir.WidePath("src")));

    EXPECT_EQ(m_dir.ReadFile("dst/a.txt"), "alpha");
    EXPECT_EQ(m_dir.ReadFile("dst/.profile"), "hidden file");
    EXPECT_EQ(m_dir.ReadFile("dst/" + kUnicodeName), "unicode");
    EXPECT_EQ(m_dir.ReadFile("dst/sub/b.bin"), std::string("\0\x01\xFF", 3));
    EXPECT_TRUE(fs::is_regular_file(m_dir.Path("dst/sub/deeper/c")));
    EXPECT_TRUE(fs::is_directory(m_dir.Path("dst/empty")));
    EXPECT_FALSE(fs::exists(m_dir.Path("dst/.git")));
    // The source is untouched.
    EXPECT_EQ(m_dir.ReadFile("src/a.txt"), "alpha");
}

TEST_F(CopyFolderTest, MissingSourceIsSuccessAfterTheDestinationWasCreated) {
    EXPECT_TRUE(CopyFolder(m_dir.WidePath("dst"), m_dir.WidePath("missing")));
    EXPECT_TRUE(fs::is_directory(m_dir.Path("dst")));
}

TEST_F(CopyFolderTest, SourceThatCannotBeListedFailsWithTheListingError) {
    m_dir.WriteFile("file", "not a folder");
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(CopyFolder(m_dir.WidePath("dst"), m_dir.WidePath("file")));
    // Listing a file's entries: the pattern's folder part names no folder.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
}

TEST_F(CopyFolderTest, MissingParentOfTheDestinationIsNotCreated) {
    m_dir.WriteFile("src/a.txt", "alpha");
    EXPECT_FALSE(CopyFolder(m_dir.WidePath("missing/dst"), m_dir.WidePath("src")));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(fs::exists(m_dir.Path("missing")));
}

// A read-only destination file is never replaced, even for a process that may write anywhere
// (root on POSIX).
TEST_F(CopyFolderTest, ReadOnlyDestinationFileFailsWithAccessDenied) {
    m_dir.WriteFile("src/a.txt", "new");
    m_dir.WriteFile("dst/a.txt", "kept");
    m_dir.SetReadOnly("dst/a.txt", true);
    if (WineIgnoresReadOnly()) {
        GTEST_SKIP() << "Wine running as root replaces read-only files";
    }

    EXPECT_FALSE(CopyFolder(m_dir.WidePath("dst"), m_dir.WidePath("src")));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(m_dir.ReadFile("dst/a.txt"), "kept");
}

TEST_F(CopyFolderTest, FailureThreeLevelsDownReachesTheOutermostCaller) {
    m_dir.WriteFile("src/one/two/three/leaf.txt", "new");
    // A folder where the file should go: no file may replace it.
    m_dir.MakeDirectories("dst/one/two/three/leaf.txt");

    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(CopyFolder(m_dir.WidePath("dst"), m_dir.WidePath("src")));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(fs::is_directory(m_dir.Path("dst/one/two/three/leaf.txt")));
}

TEST_F(CopyFolderTest, ReadOnlySourceFileIsCopiedReadOnly) {
    m_dir.WriteFile("src/a.txt", "alpha");
    m_dir.SetReadOnly("src/a.txt", true);
    ASSERT_TRUE(CopyFolder(m_dir.WidePath("dst"), m_dir.WidePath("src")));
    EXPECT_EQ(m_dir.ReadFile("dst/a.txt"), "alpha");
    const fs::perms writeBits =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    EXPECT_EQ(fs::status(m_dir.Path("dst/a.txt")).permissions() & writeBits, fs::perms::none);
}

class CreateDirectoryChainTest : public ::testing::Test {
protected:
    // The temporary directory's path, a separator and `levels` with '/' replaced by the
    // platform's separator.
    std::wstring Chain(const std::wstring& levels) const {
        std::wstring wsPath = m_dir.WidePath() + platform::kPathSeparator;
        for (wchar_t unit : levels) {
            wsPath += unit == L'/' ? platform::kPathSeparator : unit;
        }
        return wsPath;
    }

    TempDir m_dir;
};

TEST_F(CreateDirectoryChainTest, EmptyPathCreatesNothing) {
    EXPECT_EQ(CreateDirectoryChain(std::wstring()), 0u);
}

TEST_F(CreateDirectoryChainTest, ResultsForChainsOfEveryShape) {
    m_dir.MakeDirectories("existing/level");
    m_dir.WriteFile("file", "");
    struct Case {
        const wchar_t* levels;
        std::uint32_t expected;
        const char* leaf;  // created, when not null
    };
    const Case kCases[] = {
        {L"a/b/c", ERROR_SUCCESS, "a/b/c"},
        // Earlier levels that already exist leave 183 as the last-error value; the final
        // creation's success is what counts.
        {L"existing/level/new", ERROR_SUCCESS, "existing/level/new"},
        {L"existing/level", ERROR_ALREADY_EXISTS, nullptr},
        // The last level is created inside the walk and requested again at the end.
        {L"t/u/", ERROR_ALREADY_EXISTS, "t/u"},
        // A level that cannot be made does not stop the walk: the final creation reports.
        {L"file/sub/leaf", ERROR_PATH_NOT_FOUND, nullptr},
    };
    for (const Case& test : kCases) {
        SetLastError(ERROR_ACCESS_DENIED);
        EXPECT_EQ(CreateDirectoryChain(Chain(test.levels)), test.expected) << test.levels;
        if (test.leaf != nullptr) {
            EXPECT_TRUE(fs::is_directory(m_dir.Path(test.leaf))) << test.leaf;
        }
    }
}

TEST_F(CreateDirectoryChainTest, SlashesAndBackslashesActAlike) {
    if (platform::kPathSeparator != L'\\') {
        GTEST_SKIP() << "a backslash is part of a file name here";
    }
    EXPECT_EQ(CreateDirectoryChain(m_dir.WidePath() + L"\\m/i\\x/ed"), 0u);
    EXPECT_TRUE(fs::is_directory(m_dir.Path("m/i/x/ed")));
}

// Every directory below `root`, as relative paths with '/' between levels.
std::set<std::string> DirectoriesBelow(const fs::path& root) {
    std::set<std::string> directories;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_directory()) {
            directories.insert(entry.path().lexically_relative(root).generic_u8string());
        }
    }
    return directories;
}

// By design the platforms differ here: Windows separates at the backslash too, POSIX only at
// the slash, so a backslash is part of a folder's name there.
TEST(CreateDirectoryChainSeparators, BackslashSeparatesOnWindowsOnly) {
    struct Outcome {
        std::uint32_t result;
        std::set<std::string> directories;
    };
    const struct {
        const wchar_t* levels;
        Outcome windows;
        Outcome posix;
    } kCases[] = {
        {L"bs\\p\\q", {0, {"bs", "bs/p", "bs/p/q"}}, {0, {"bs\\p\\q"}}},
        {L"m/i\\x/ed", {0, {"m", "m/i", "m/i/x", "m/i/x/ed"}}, {0, {"m", "m/i\\x", "m/i\\x/ed"}}},
        // On Windows the last level is made inside the walk and requested again at the end.
        {L"t\\", {ERROR_ALREADY_EXISTS, {"t"}}, {0, {"t\\"}}},
    };
    const bool bWindowsRule = platform::IsPathSeparator(L'\\');
    for (const auto& test : kCases) {
        const Outcome& expected = bWindowsRule ? test.windows : test.posix;
        TempDir dir;
        SetLastError(ERROR_ACCESS_DENIED);
        EXPECT_EQ(CreateDirectoryChain(dir.WidePath() + platform::kPathSeparator + test.levels),
                  expected.result)
            << "case " << (&test - kCases);
        EXPECT_EQ(DirectoriesBelow(dir.Path()), expected.directories)
            << "case " << (&test - kCases);
    }
}

class FileTestsTest : public ::testing::Test {
protected:
    TempDir m_dir;
};

TEST_F(FileTestsTest, DirectoryAndFileTestsTellEntriesApart) {
    m_dir.WriteFile("folder/file.txt", "12345");
    struct Case {
        std::wstring path;
        bool isDirectory;
        bool isFile;
        std::int64_t size;
    };
    const Case kCases[] = {
        {L"", false, false, 0},
        {m_dir.WidePath("missing"), false, false, 0},
        {m_dir.WidePath("folder/missing/deeper"), false, false, 0},
        // The run-time's status gives a folder no size.
        {m_dir.WidePath("folder"), true, false, 0},
        {m_dir.WidePath("folder/file.txt"), false, true, 5},
    };
    for (const Case& test : kCases) {
        EXPECT_EQ(IsDirectory(test.path), test.isDirectory) << test.path;
        EXPECT_EQ(IsFile(test.path), test.isFile);
        EXPECT_EQ(GetFileSizeByPath(test.path), test.size);
    }
}

TEST_F(FileTestsTest, SizeBeyondFourGibibytesComesBackWhole) {
    const std::uintmax_t kSize = (std::uintmax_t(5) << 30) + 3;
    m_dir.WriteFile("big", "");
    std::error_code error;
    fs::resize_file(m_dir.Path("big"), kSize, error);  // sparse: takes no disk space
    if (error) {
        GTEST_SKIP() << "no large sparse file here: " << error.message();
    }
    EXPECT_EQ(GetFileSizeByPath(m_dir.WidePath("big")), std::int64_t(kSize));
}

}  // namespace

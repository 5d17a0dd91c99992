// The file calls of the platform layer, with the results and last-error codes that the
// Windows lane takes from the real API: both lanes must agree.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

constexpr DWORD kUnchanged = 0xDEADBEEF;

class PlatformFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir.WriteFile("file.txt", "contents");
        m_dir.WriteFile("other.txt", "other");
        m_dir.MakeDirectories("folder/sub");
    }
    std::wstring Path(const std::string& strRelative) const { return m_dir.WidePath(strRelative); }

    TempDir m_dir;
};

TEST_F(PlatformFilesTest, CopyFileResults) {
    struct Case {
        const char* source;
        const char* target;
        BOOL failIfExists;
        BOOL expected;
        DWORD error;  // when the copy fails
    };
    const Case kCases[] = {
        {"file.txt", "copy.txt", TRUE, TRUE, 0},
        {"file.txt", "other.txt", FALSE, TRUE, 0},
        {"file.txt", "other.txt", TRUE, FALSE, ERROR_FILE_EXISTS},
        {"missing.txt", "copy2.txt", FALSE, FALSE, ERROR_FILE_NOT_FOUND},
        {"missing/file.txt", "copy3.txt", FALSE, FALSE, ERROR_PATH_NOT_FOUND},
        {"file.txt", "missing/copy.txt", FALSE, FALSE, ERROR_PATH_NOT_FOUND},
        {"folder", "copy4", FALSE, FALSE, ERROR_ACCESS_DENIED},
        {"file.txt", "folder", FALSE, FALSE, ERROR_ACCESS_DENIED},
    };
    for (const Case& test : kCases) {
        SetLastError(kUnchanged);
        EXPECT_EQ(
            CopyFileW(Path(test.source).c_str(), Path(test.target).c_str(), test.failIfExists),
            test.expected)
            << test.source << " -> " << test.target;
        if (!test.expected) {
            EXPECT_EQ(GetLastError(), test.error) << test.source << " -> " << test.target;
        } else {
            EXPECT_EQ(m_dir.ReadFile(test.target), "contents");
        }
    }
    EXPECT_EQ(m_dir.ReadFile("file.txt"), "contents");
}

// The copy keeps the source's last-write time, as Windows' copy does.
TEST_F(PlatformFilesTest, CopyFileKeepsTheLastWriteTime) {
    // Whole seconds, which every file system's clock holds exactly.
    const auto since = fs::last_write_time(m_dir.Path("file.txt")).time_since_epoch();
    const fs::file_time_type past(std::chrono::duration_cast<std::chrono::seconds>(since) -
                                  std::chrono::hours(49));
    fs::last_write_time(m_dir.Path("file.txt"), past);
    ASSERT_TRUE(CopyFileW(Path("file.txt").c_str(), Path("copy.txt").c_str(), TRUE));
    EXPECT_EQ(fs::last_write_time(m_dir.Path("copy.txt")), past);
    ASSERT_TRUE(CopyFileW(Path("file.txt").c_str(), Path("other.txt").c_str(), FALSE));
    EXPECT_EQ(fs::last_write_time(m_dir.Path("other.txt")), past);
}

TEST_F(PlatformFilesTest, OpenFailures) {
    const struct {
        const char* path;
        DWORD error;
    } kCases[] = {
        {"missing.txt", ERROR_FILE_NOT_FOUND},
        {"missing/file.txt", ERROR_PATH_NOT_FOUND},
        // A trailing separator belongs to the last component: it is that which is missing.
        {"folder/missing/", ERROR_FILE_NOT_FOUND},
        {"missing/deeper/", ERROR_PATH_NOT_FOUND},
        {"file.txt/x", ERROR_PATH_NOT_FOUND},
        {"folder", ERROR_ACCESS_DENIED},
    };
    for (const auto& test : kCases) {
        SetLastError(kUnchanged);
        EXPECT_EQ(CreateFileW(Path(test.path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                  INVALID_HANDLE_VALUE)
            << test.path;
        EXPECT_EQ(GetLastError(), test.error) << test.path;
    }
    SetLastError(kUnchanged);
    EXPECT_EQ(CreateFileW(L"", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST_F(PlatformFilesTest, CreateDirectoryResults) {
    struct Case {
        const char* path;
        BOOL expected;
        DWORD error;
    };
    const Case kCases[] = {
        {"new", TRUE, 0},
        {"new2/", TRUE, 0},
        {"folder", FALSE, ERROR_ALREADY_EXISTS},
        {"file.txt", FALSE, ERROR_ALREADY_EXISTS},
        {"missing/new", FALSE, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& test : kCases) {
        SetLastError(kUnchanged);
        EXPECT_EQ(CreateDirectoryW(Path(test.path).c_str(), nullptr), test.expected) << test.path;
        if (!test.expected) {
            EXPECT_EQ(GetLastError(), test.error) << test.path;
        }
    }
    EXPECT_TRUE(fs::is_directory(m_dir.Path("new2")));
    SetLastError(kUnchanged);
    EXPECT_FALSE(CreateDirectoryW(L"", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST_F(PlatformFilesTest, AttributesAndExistence) {
    m_dir.WriteFile("readonly.txt", "");
    m_dir.SetReadOnly("readonly.txt", true);
    EXPECT_NE(GetFileAttributesW(Path("folder").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributesW(Path("file.txt").c_str()) &
                  (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY),
              0u);
    EXPECT_NE(GetFileAttributesW(Path("readonly.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_TRUE(PathFileExistsW(Path("folder").c_str()));
    EXPECT_TRUE(PathFileExistsW(Path("file.txt").c_str()));

    const struct {
        const char* path;
        DWORD error;
    } kMissing[] = {{"missing.txt", ERROR_FILE_NOT_FOUND},
                    {"missing/file.txt", ERROR_PATH_NOT_FOUND}};
    for (const auto& test : kMissing) {
        SetLastError(kUnchanged);
        EXPECT_EQ(GetFileAttributesW(Path(test.path).c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), test.error) << test.path;
        EXPECT_FALSE(PathFileExistsW(Path(test.path).c_str()));
    }
    EXPECT_FALSE(PathFileExistsW(L""));
}

TEST_F(PlatformFilesTest, ListingGivesEveryEntryOnce) {
    const std::wstring wsPattern = m_dir.WidePath() + platform::kPathSeparator + L"*.*";
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(wsPattern.c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::multiset<std::wstring> names;
    std::wstring wsFolderName;
    do {
        names.insert(data.cFileName);
        if (std::wstring(data.cFileName) == L"folder") {
            EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
        }
        if (std::wstring(data.cFileName) == L"file.txt") {
            EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
            EXPECT_EQ(data.nFileSizeLow, 8u);
        }
    } while (FindNextFileW(find, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
    const std::multiset<std::wstring> expected = {L".", L"..", L"file.txt", L"folder",
                                                  L"other.txt"};
    EXPECT_EQ(names, expected);
}

TEST_F(PlatformFilesTest, ListingFailures) {
    const std::wstring wsSeparator(1, platform::kPathSeparator);
    const struct {
        std::wstring pattern;
        DWORD error;
    } kCases[] = {
        {m_dir.WidePath("missing") + wsSeparator + L"*.*", ERROR_PATH_NOT_FOUND},
        {m_dir.WidePath("folder/sub") + wsSeparator + L"none*.txt", ERROR_FILE_NOT_FOUND},
        // A file where the folder to list should be makes the name invalid; on the way to it,
        // the path is not found.
        {m_dir.WidePath("file.txt") + wsSeparator + L"*.*", ERROR_INVALID_NAME},
        {m_dir.WidePath("file.txt/sub") + wsSeparator + L"*.*", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& test : kCases) {
        WIN32_FIND_DATAW data;
        SetLastError(kUnchanged);
        EXPECT_EQ(FindFirstFileW(test.pattern.c_str(), &data), INVALID_HANDLE_VALUE)
            << test.pattern;
        EXPECT_EQ(GetLastError(), test.error) << test.pattern;
    }
}

TEST_F(PlatformFilesTest, StatusGivesTheSize) {
    struct _stat64 status {};
    EXPECT_EQ(_wstat64(Path("file.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 8);
    // The run-time gives a folder no size.
    EXPECT_EQ(_wstat64(Path("folder").c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 0);
    EXPECT_EQ(_wstat64(Path("missing.txt").c_str(), &status), -1);
}

}  // namespace

// File names that only POSIX has: bytes that are not UTF-8, which the wide calls carry as
// U+DC80 to U+DCFF and hand back to the system unchanged, and UTF-16 text that no file name
// here can carry.
#include "platform/platform.h"

#include <dirent.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "public/util/common.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// The names of a directory's entries as the system lists them, byte for byte.
std::set<std::string> EntryBytes(const std::string& strDirectory) {
    std::set<std::string> names;
    if (DIR* dir = opendir(strDirectory.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string strName = entry->d_name;
            if (strName != "." && strName != "..") {
                names.insert(strName);
            }
        }
        closedir(dir);
    }
    return names;
}

void WriteBytes(const std::string& strPath, const std::string& strBytes) {
    std::ofstream(strPath, std::ios::binary) << strBytes;
}

std::string ReadBytes(const std::string& strPath) {
    std::ifstream stream(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

class FileNameBytesTest : public ::testing::Test {
protected:
    // The temporary directory's path, as bytes and as the wide calls take it (it is ASCII).
    std::string Root() const { return m_dir.Path().string(); }
    std::wstring WideRoot() const { return m_dir.WidePath(); }

    TempDir m_dir;
};

TEST_F(FileNameBytesTest, NamesThatAreNotUtf8AreListedOpenedAndCopied) {
    fs::create_directory(Root() + "/src");
    fs::create_directory(Root() + "/src/d\xFF\xFE");
    WriteBytes(Root() + "/src/caf\xE9.txt", "latin-1 name");
    WriteBytes(Root() + "/src/d\xFF\xFE/\xC3", "cut sequence");
    WriteBytes(Root() + "/src/caf\xC3\xA9.txt", "utf-8 name");
    WriteBytes(Root() + "/src/a\\b", "backslash");

    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((WideRoot() + L"/src/*.*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::set<std::wstring> names;
    do {
        names.insert(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    const std::set<std::wstring> expected = {
        L".", L"..", L"caf\xDCE9.txt", L"caf\u00E9.txt", L"d\xDCFF\xDCFE", L"a\\b"};
    EXPECT_EQ(names, expected);

    const std::wstring wsLatin1 = WideRoot() + L"/src/caf\xDCE9.txt";
    EXPECT_TRUE(IsFile(wsLatin1));
    EXPECT_EQ(GetFileSizeByPath(wsLatin1), 12);
    EXPECT_TRUE(IsDirectory(WideRoot() + L"/src/d\xDCFF\xDCFE"));
    HANDLE file = CreateFileW(wsLatin1.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char buffer[32] = {};
    DWORD dwRead = 0;
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &dwRead, nullptr));
    EXPECT_EQ(std::string(buffer, dwRead), "latin-1 name");
    CloseHandle(file);

    SetLastError(ERROR_SUCCESS);
    ASSERT_TRUE(CopyFolder(WideRoot() + L"/dst", WideRoot() + L"/src")) << GetLastError();
    const std::set<std::string> expectedBytes = {"caf\xE9.txt", "caf\xC3\xA9.txt", "d\xFF\xFE",
                                                 "a\\b"};
    EXPECT_EQ(EntryBytes(Root() + "/dst"), expectedBytes);
    EXPECT_EQ(ReadBytes(Root() + "/dst/caf\xE9.txt"), "latin-1 name");
    EXPECT_EQ(ReadBytes(Root() + "/dst/caf\xC3\xA9.txt"), "utf-8 name");
    EXPECT_EQ(ReadBytes(Root() + "/dst/d\xFF\xFE/\xC3"), "cut sequence");
}

// A path that no file name carries is refused as an invalid name: it never reaches the system
// as some other name (U+FFFD, or the UTF-8 that its escapes would spell).
TEST_F(FileNameBytesTest, TextThatNoFileNameCarriesIsAnInvalidName) {
    fs::create_directory(Root() + "/caf\xC3\xA9");
    WriteBytes(Root() + "/\xEF\xBF\xBD", "replacement character");
    const std::wstring kPaths[] = {
        WideRoot() + L"/x\xD800",
        WideRoot() + L"/\xDFFF",
        WideRoot() + L"/caf\xDCC3\xDCA9",  // the bytes of "caf\u00E9", which exists
        WideRoot() + L"/caf\xDCC3\xDCA9/sub",
    };
    for (const std::wstring& wsPath : kPaths) {
        SCOPED_TRACE(testing::Message() << "path index " << (&wsPath - kPaths));
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetFileAttributesW(wsPath.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(PathFileExistsW(wsPath.c_str()));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(CreateFileW(wsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(CreateDirectoryW(wsPath.c_str(), nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
        EXPECT_EQ(CreateDirectoryChain(wsPath), DWORD(ERROR_INVALID_NAME));
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(CopyFileW((WideRoot() + L"/\xFFFD").c_str(), wsPath.c_str(), FALSE));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
        WIN32_FIND_DATAW data;
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(FindFirstFileW((wsPath + L"/*.*").c_str(), &data), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
        EXPECT_EQ(GetFileSizeByPath(wsPath), 0);
    }
    const std::set<std::string> expectedBytes = {"caf\xC3\xA9", "\xEF\xBF\xBD"};
    EXPECT_EQ(EntryBytes(Root()), expectedBytes);
    EXPECT_EQ(EntryBytes(Root() + "/caf\xC3\xA9"), std::set<std::string>());
}

}  // namespace

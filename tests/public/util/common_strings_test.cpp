// Path and command-line text helpers.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>

#include "public/util/common.h"

namespace {

struct PathParts {
    const wchar_t* name;
    const wchar_t* extension;
    const wchar_t* baseName;
    const wchar_t* parent;
};

struct PathCase {
    const wchar_t* path;
    PathParts parts;
};

void ExpectParts(const std::wstring& wsPath, const PathParts& parts) {
    EXPECT_EQ(GetFileName(wsPath), parts.name);
    EXPECT_EQ(GetFileExtension(wsPath), parts.extension);
    EXPECT_EQ(GetFileBaseName(wsPath), parts.baseName);
    EXPECT_EQ(GetParentPath(wsPath), parts.parent);
}

// Paths without a backslash: the same parts on every platform.
const PathCase kPathCases[] = {
    // path                         name             extension  base name      parent
    {L"", {L"", L"", L"", L""}},
    {L"C:/Folder/report.txt", {L"report.txt", L".txt", L"report", L"C:/Folder"}},
    {L"D:/backup.tar.gz", {L"backup.tar.gz", L".gz", L"backup.tar", L"D:/"}},
    {L"C:/Folder/", {L"", L"", L"", L"C:/Folder"}},
    {L"C:/my.folder/README", {L"README", L"", L"", L"C:/my.folder"}},
    {L"C:/", {L"", L"", L"", L""}},
    // The drive-root rule looks at the position of the separator only.
    {L"ab/name", {L"name", L"", L"", L"ab/"}},
    {L"abc/name", {L"name", L"", L"", L"abc"}},
    {L"report.txt", {L"report.txt", L".txt", L"report", L""}},
    {L"/report.txt", {L"/report.txt", L".txt", L"/report", L""}},
    // The first unit is never examined for a full stop or a separator.
    {L".profile", {L".profile", L"", L"", L""}},
    {L"home/.profile", {L".profile", L".profile", L"", L"home"}},
    {L".", {L".", L"", L"", L""}},
    {L"a.", {L"a.", L".", L"a", L""}},
    {L"/", {L"/", L"", L"", L""}},
    {L"//", {L"", L"", L"", L"/"}},
    {L"/usr/lib/libvelmora.so.1", {L"libvelmora.so.1", L".1", L"libvelmora.so", L"/usr/lib"}},
    // Non-ASCII text, including a surrogate pair, is just units.
    {L"/d\u00e9j\u00e0/\xd83d\xde00.txt",
     {L"\xd83d\xde00.txt", L".txt", L"\xd83d\xde00", L"/d\u00e9j\u00e0"}},
};

// By design the platforms differ here: Windows separates at the backslash too, POSIX only at the
// slash, so a backslash is part of a file name there.
struct PathCaseByPlatform {
    const wchar_t* path;
    PathParts windows;
    PathParts posix;
};

const PathCaseByPlatform kBackslashCases[] = {
    {L"C:\\Folder\\report.txt",
     {L"report.txt", L".txt", L"report", L"C:\\Folder"},
     {L"C:\\Folder\\report.txt", L".txt", L"C:\\Folder\\report", L""}},
    {L"C:\\Folder/sub\\report.txt",
     {L"report.txt", L".txt", L"report", L"C:\\Folder/sub"},
     {L"sub\\report.txt", L".txt", L"sub\\report", L"C:\\Folder"}},
    {L"D:\\backup.tar.gz",
     {L"backup.tar.gz", L".gz", L"backup.tar", L"D:\\"},
     {L"D:\\backup.tar.gz", L".gz", L"D:\\backup.tar", L""}},
    {L"C:\\Folder\\README",
     {L"README", L"", L"", L"C:\\Folder"},
     {L"C:\\Folder\\README", L"", L"", L""}},
    {L"C:\\Folder\\", {L"", L"", L"", L"C:\\Folder"}, {L"C:\\Folder\\", L"", L"", L""}},
    {L"C:\\my.folder\\README",
     {L"README", L"", L"", L"C:\\my.folder"},
     {L"C:\\my.folder\\README", L".folder\\README", L"C:\\my", L""}},
    {L"C:\\", {L"", L"", L"", L""}, {L"C:\\", L"", L"", L""}},
    {L"C:\\a", {L"a", L"", L"", L"C:\\"}, {L"C:\\a", L"", L"", L""}},
    {L"ab\\name", {L"name", L"", L"", L"ab\\"}, {L"ab\\name", L"", L"", L""}},
    {L"abc\\name", {L"name", L"", L"", L"abc"}, {L"abc\\name", L"", L"", L""}},
    {L"\\report.txt",
     {L"\\report.txt", L".txt", L"\\report", L""},
     {L"\\report.txt", L".txt", L"\\report", L""}},
    {L"\\\\server\\share\\file.dat",
     {L"file.dat", L".dat", L"file", L"\\\\server\\share"},
     {L"\\\\server\\share\\file.dat", L".dat", L"\\\\server\\share\\file", L""}},
    {L"/srv/a\\b.txt",
     {L"b.txt", L".txt", L"b", L"/srv/a"},
     {L"a\\b.txt", L".txt", L"a\\b", L"/srv"}},
    {L"C:\\d\u00e9j\u00e0\\\xd83d\xde00.txt",
     {L"\xd83d\xde00.txt", L".txt", L"\xd83d\xde00", L"C:\\d\u00e9j\u00e0"},
     {L"C:\\d\u00e9j\u00e0\\\xd83d\xde00.txt", L".txt", L"C:\\d\u00e9j\u00e0\\\xd83d\xde00", L""}},
};

TEST(PathHelpers, TakeApartPathsByTheirLastSeparatorAndFullStop) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(testing::Message() << "path index " << (&c - kPathCases));
        ExpectParts(c.path, c.parts);
    }
}

TEST(PathHelpers, BackslashSeparatesOnWindowsOnly) {
    const bool bWindowsRule = platform::IsPathSeparator(L'\\');
    for (const PathCaseByPlatform& c : kBackslashCases) {
        SCOPED_TRACE(testing::Message() << "path index " << (&c - kBackslashCases));
        ExpectParts(c.path, bWindowsRule ? c.windows : c.posix);
    }
}

TEST(PathHelpers, LeaveTheCallersTextAlone) {
    const std::wstring wsPath = L"C:\\Folder\\report.txt";
    std::wstring wsCopy = wsPath;
    GetFileName(wsCopy);
    GetFileExtension(wsCopy);
    GetFileBaseName(wsCopy);
    GetParentPath(wsCopy);
    EscapeQuotedArgument(wsCopy);
    EXPECT_EQ(wsCopy, wsPath);
}

TEST(EscapeQuotedArgument, DoublesBackslashesOnlyBeforeAQuoteOrTheEnd) {
    struct Case {
        const wchar_t* text;
        const wchar_t* escaped;
    };
    const Case kCases[] = {
        {L"", L""},
        {L"plain text", L"plain text"},
        {L"C:\\Program Files\\App", L"C:\\Program Files\\App"},
        {L"say \"hi\"", L"say \\\"hi\\\""},
        {L"\"start", L"\\\"start"},
        {L"\"\"", L"\\\"\\\""},
        {L"a\\\"b", L"a\\\\\\\"b"},              // \"   -> \\\"
        {L"a\\\\\"b", L"a\\\\\\\\\\\"b"},        // \\"  -> \\\\\"
        {L"a\\\\\\\"b", L"a\\\\\\\\\\\\\\\"b"},  // \\\" -> \\\\\\\"
        {L"a\\b\\\\c", L"a\\b\\\\c"},
        {L"dir\\", L"dir\\\\"},
        {L"dir\\\\", L"dir\\\\\\\\"},
        {L"\\", L"\\\\"},
        {L"\\\"\\", L"\\\\\\\"\\\\"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(EscapeQuotedArgument(c.text), c.escaped) << "text index " << (&c - kCases);
    }
}

}  // namespace

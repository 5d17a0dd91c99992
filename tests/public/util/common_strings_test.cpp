// Path and command-line text helpers.
#include <gtest/gtest.h>

#include <string>

#include "public/util/common.h"

namespace {

struct PathCase {
    const wchar_t* path;
    const wchar_t* name;
    const wchar_t* extension;
    const wchar_t* baseName;
    const wchar_t* parent;
};

const PathCase kPathCases[] = {
    // path                         name             extension  base name      parent
    {L"", L"", L"", L"", L""},
    {L"C:\\Folder\\report.txt", L"report.txt", L".txt", L"report", L"C:\\Folder"},
    {L"C:/Folder/report.txt", L"report.txt", L".txt", L"report", L"C:/Folder"},
    {L"C:\\Folder/sub\\report.txt", L"report.txt", L".txt", L"report", L"C:\\Folder/sub"},
    {L"D:\\backup.tar.gz", L"backup.tar.gz", L".gz", L"backup.tar", L"D:\\"},
    {L"C:\\Folder\\README", L"README", L"", L"", L"C:\\Folder"},
    {L"C:\\Folder\\", L"", L"", L"", L"C:\\Folder"},
    {L"C:\\my.folder\\README", L"README", L"", L"", L"C:\\my.folder"},
    {L"C:\\", L"", L"", L"", L""},
    {L"C:\\a", L"a", L"", L"", L"C:\\"},
    // The drive-root rule looks at the position of the separator only.
    {L"ab\\name", L"name", L"", L"", L"ab\\"},
    {L"abc\\name", L"name", L"", L"", L"abc"},
    {L"report.txt", L"report.txt", L".txt", L"report", L""},
    {L"\\report.txt", L"\\report.txt", L".txt", L"\\report", L""},
    // The first unit is never examined for a full stop or a separator.
    {L".profile", L".profile", L"", L"", L""},
    {L"home/.profile", L".profile", L".profile", L"", L"home"},
    {L".", L".", L"", L"", L""},
    {L"a.", L"a.", L".", L"a", L""},
    {L"/", L"/", L"", L"", L""},
    {L"//", L"", L"", L"", L"/"},
    {L"\\\\server\\share\\file.dat", L"file.dat", L".dat", L"file", L"\\\\server\\share"},
    {L"/usr/lib/libvelmora.so.1", L"libvelmora.so.1", L".1", L"libvelmora.so", L"/usr/lib"},
    // Non-ASCII text, including a surrogate pair, is just units.
    {L"C:\\d\u00e9j\u00e0\\\xd83d\xde00.txt", L"\xd83d\xde00.txt", L".txt", L"\xd83d\xde00",
     L"C:\\d\u00e9j\u00e0"},
};

TEST(PathHelpers, TakeApartPathsByTheirLastSeparatorAndFullStop) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(testing::Message() << "path index " << (&c - kPathCases));
        EXPECT_EQ(GetFileName(c.path), c.name);
        EXPECT_EQ(GetFileExtension(c.path), c.extension);
        EXPECT_EQ(GetFileBaseName(c.path), c.baseName);
        EXPECT_EQ(GetParentPath(c.path), c.parent);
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

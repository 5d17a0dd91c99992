// The bounded read: a whole regular file up to a ceiling, with room behind it; nothing else.
#include "public/boundedfileread.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tempdir.h"

namespace {

TEST(BoundedFileRead, ReadsAWholeRegularFileUpToTheCeiling) {
    const testsupport::TempDir directory;
    directory.WriteFile("ten.json", "0123456789");
    directory.WriteFile("empty.json", "");
    struct ReadCase {
        const char* name;
        std::size_t maxSize;
        const char* expected;
    };
    // The file holds ten bytes, so a ceiling of 10 still admits it, while 9 yields an empty string
    // and not the first nine bytes. An empty file gives that same empty result, so the return
    // value alone can't tell the two apart.
    const ReadCase cases[] = {
        {"ten.json", 100, "0123456789"},
        {"ten.json", 10, "0123456789"},
        {"ten.json", 9, ""},
        {"empty.json", 10, ""},
    };
    for (const ReadCase& readCase : cases) {
        EXPECT_EQ(ReadBoundedFile(directory.WidePath(readCase.name), readCase.maxSize, 0),
                  readCase.expected)
            << readCase.name << " at most " << readCase.maxSize;
    }
}

TEST(BoundedFileRead, KeepsTheRoomAskedForBehindTheBytes) {
    const testsupport::TempDir directory;
    directory.WriteFile("ten.json", "0123456789");
    const std::string strContent = ReadBoundedFile(directory.WidePath("ten.json"), 100, 16);
    EXPECT_EQ(strContent, "0123456789");
    // The room is spare capacity and not part of the size: ten bytes read with 16 asked for need a
    // capacity of at least 26.
    EXPECT_GE(strContent.capacity(), strContent.size() + 16);
}

TEST(BoundedFileRead, ReadsNothingButARegularFile) {
    const testsupport::TempDir directory;
    directory.MakeDirectories("folder");
    // A directory exists but has no bytes to read; it ends in the same empty string as a missing
    // path.
    EXPECT_EQ(ReadBoundedFile(directory.WidePath("folder"), 100, 0), "");
    EXPECT_EQ(ReadBoundedFile(directory.WidePath("missing.json"), 100, 0), "");
}

}  // namespace

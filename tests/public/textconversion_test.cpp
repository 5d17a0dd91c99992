// UTF-8 and UTF-16 in both directions, with the two differences between them: only the way to
// UTF-16 turns U+2028 into a line feed, and only the way to UTF-8 ends at an embedded NUL.
#include <gtest/gtest.h>

#include <string>

#include "public/textconversion.h"

namespace {

struct ConversionCase {
    const char* name;
    std::string narrow;
    std::wstring wide;
};

TEST(TextConversion, BothDirections) {
    const ConversionCase cases[] = {
        {"empty", "", L""},
        {"ASCII", "linkhost/go?pid=1&a=dp", L"linkhost/go?pid=1&a=dp"},
        {"two-byte", "Caf\xC3\xA9", {L'C', L'a', L'f', 0x00E9}},
        {"three-byte", "\xE4\xB8\xAD\xE6\x96\x87", {0x4E2D, 0x6587}},
        {"outside the BMP as a surrogate pair", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
    };
    for (const ConversionCase& conversion : cases) {
        EXPECT_EQ(Utf8ToWide(conversion.narrow), conversion.wide) << conversion.name;
        EXPECT_EQ(WideToUtf8(conversion.wide), conversion.narrow) << conversion.name;
        EXPECT_EQ(WideToUtf8(Utf8ToWide(conversion.narrow)), conversion.narrow) << conversion.name;
    }
}

TEST(TextConversion, LineSeparatorBecomesLineFeedOnTheWayToWideOnly) {
    EXPECT_EQ(Utf8ToWide("a\xE2\x80\xA8"
                         "b\xE2\x80\xA8\xE2\x80\xA8"),
              L"a\nb\n\n");
    const std::wstring wsSeparator = {L'a', 0x2028, L'b'};
    EXPECT_EQ(WideToUtf8(wsSeparator),
              "a\xE2\x80\xA8"
              "b");
}

TEST(TextConversion, EmbeddedNulEndsOnlyTheWayToNarrow) {
    EXPECT_EQ(WideToUtf8(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(Utf8ToWide(std::string("ab\0cd", 5)), std::wstring(L"ab\0cd", 5));
}

TEST(TextConversion, InvalidInputBecomesReplacementCharacters) {
    const std::wstring wsReplacement(1, static_cast<wchar_t>(0xFFFD));
    EXPECT_EQ(Utf8ToWide("a\xFF"
                         "b"),
              L"a" + wsReplacement + L"b");
    EXPECT_EQ(Utf8ToWide("\xC3"), wsReplacement);
    const std::wstring wsLoneSurrogate = {L'x', 0xD800, L'y'};
    EXPECT_EQ(WideToUtf8(wsLoneSurrogate), "x\xEF\xBF\xBDy");
}

}  // namespace

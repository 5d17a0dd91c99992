// Positions of findings and the UTF-8 of the texts the tool writes as JSON.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "jsondocument.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"

namespace {

// The definition itself, one byte at a time from the start of the text.
tool::TextPosition ScanFromStart(const std::string& text, std::size_t offset) {
    tool::TextPosition position{1, 1};
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch == '\n') {
            ++position.line;
            position.column = 1;
        } else if ((ch & 0xC0) != 0x80) {
            ++position.column;
        }
    }
    return position;
}

TEST(TextPositions, LinesEndAtLineFeedsAndColumnsCountCharacters) {
    // "é" is two bytes and one character, "€" three, U+1F600 four; CR is a character of its
    // own; a stray continuation byte counts as none.
    const std::string strText =
        "a\xC3\xA9"
        "b\r\n"
        "\xE2\x82\xAC\xF0\x9F\x98\x80x\n"
        "\n"
        "\x80\x80y";
    struct Case {
        std::size_t offset;
        int line;
        int column;
    };
    const Case cases[] = {
        {0, 1, 1},  {1, 1, 2},  {3, 1, 3},  {4, 1, 4},  {5, 1, 5},  {6, 2, 1},  {9, 2, 2},
        {13, 2, 3}, {14, 2, 4}, {15, 3, 1}, {16, 4, 1}, {18, 4, 1}, {19, 4, 2}, {99, 4, 2},
    };
    const tool::TextPositions positions(strText);
    for (const Case& item : cases) {
        const tool::TextPosition position = positions.Of(item.offset);
        EXPECT_EQ(position.line, item.line) << item.offset;
        EXPECT_EQ(position.column, item.column) << item.offset;
    }
}

// Long lines and many lines, so that the tables' stretches and their edges are crossed.
TEST(TextPositions, AgreesWithAScanFromTheStartAtEveryOffset) {
    std::mt19937 generator(7);
    const char* pieces[] = {"\n", "ab", "\xC3\xA9", "\xE2\x82\xAC", "\x80", "\r\n", "x"};
    std::string strText;
    while (strText.size() < 5000) {
        const std::size_t nPick = generator() % 20;
        strText += nPick < 7 ? pieces[nPick] : std::string(nPick * 13, 'z');
    }
    const tool::TextPositions positions(strText);
    for (std::size_t offset = 0; offset <= strText.size() + 1; ++offset) {
        const tool::TextPosition expected = ScanFromStart(strText, offset);
        const tool::TextPosition actual = positions.Of(offset);
        ASSERT_EQ(actual.line, expected.line) << offset;
        ASSERT_EQ(actual.column, expected.column) << offset;
    }
    const std::string strEmpty;
    EXPECT_EQ(tool::TextPositions(strEmpty).Of(5).column, 1);
}

// RapidJSON's own check of its UTF-8 input, as a writer that validates runs it.
bool RapidJsonAcceptsUtf8(const std::string& text) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                      rapidjson::CrtAllocator, rapidjson::kWriteValidateEncodingFlag>
        writer(buffer);
    return writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
}

TEST(ValidUtf8, ReplacesEachMaximalIllFormedPart) {
    const std::string kFffd = "\xEF\xBF\xBD";
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        // The Unicode Standard's example of U+FFFD for maximal subparts (chapter 3, table 3-8).
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" + kFffd + kFffd + kFffd + "b" + kFffd + "c" + kFffd + kFffd + "d"},
        {"plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"\xC0\xAF", kFffd + kFffd},                          // an overlong slash
        {"\xED\xA0\x80", kFffd + kFffd + kFffd},              // an encoded surrogate
        {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // above U+10FFFF
        {"\xE2\x82", kFffd},                                  // cut at the end
        {"\xFF\xFE", kFffd + kFffd},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(tool::ValidUtf8(item.input), item.expected)
            << ::testing::PrintToString(item.input);
    }
}

TEST(ValidUtf8, RapidJsonAcceptsEveryResultAndValidTextStaysAsItIs) {
    std::mt19937 generator(11);
    // Bytes near the edges of the sequences' ranges, so that random texts hit every rule.
    const unsigned char bytes[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                   0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED,
                                   0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    int nValid = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string strText;
        const std::size_t nLength = generator() % 7;
        for (std::size_t i = 0; i < nLength; ++i) {
            strText += static_cast<char>(bytes[generator() % sizeof bytes]);
        }
        const std::string strValid = tool::ValidUtf8(strText);
        ASSERT_TRUE(RapidJsonAcceptsUtf8(strValid)) << ::testing::PrintToString(strText);
        if (RapidJsonAcceptsUtf8(strText)) {
            ++nValid;
            ASSERT_EQ(strValid, strText) << ::testing::PrintToString(strText);
        }
    }
    EXPECT_GT(nValid, 1000);
}

}  // namespace

// The in-place parse: the slack behind a text, and one reading of every text in every build.
#include "public/insituparse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The strings and names a parse hands over, as where they lie and what they hold.
struct StringEvents : rapidjson::BaseReaderHandler<rapidjson::UTF8<char>, StringEvents> {
    struct Seen {
        const char* text;
        std::string value;
    };
    std::vector<Seen> strings;

    bool String(const char* text, rapidjson::SizeType length, bool) {
        strings.push_back({text, std::string(text, length)});
        return true;
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return String(text, length, copy);
    }
};

// A text as ParseInPlace takes it, parsed.
rapidjson::ParseResult Parse(std::string text, StringEvents* events) {
    AppendParseSlack(&text);
    return ParseInPlace(&text[0], text.size() - kParseSlack, events);
}

TEST(InsituParse, SlackIsZeroBytesBehindTheText) {
    std::string text = "{}";
    AppendParseSlack(&text);
    EXPECT_EQ(text, "{}" + std::string(kParseSlack, '\0'));
}

// RapidJSON's SSE2 string scan would let 0x1A to 0x1F through; wherever a raw control character
// stands in a long string, the parse fails as the scalar scan fails, at the same offset.
TEST(InsituParse, RawControlCharactersInAStringFailInEveryBuild) {
    for (int byte = 0x01; byte < 0x20; ++byte) {
        for (const std::size_t offset :
             {0u, 7u, 15u, 16u, 17u, 31u, 32u, 47u, 56u, 57u, 63u, 64u, 120u, 121u, 150u, 199u}) {
            std::string strBody(200, 'a');
            strBody[offset] = static_cast<char>(byte);
            StringEvents events;
            const rapidjson::ParseResult result = Parse("{\"k\": \"" + strBody + "\"}", &events);
            EXPECT_EQ(result.Code(), rapidjson::kParseErrorStringEscapeInvalid)
                << "byte " << byte << " at " << offset;
            EXPECT_EQ(result.Offset(), 7 + offset) << "byte " << byte << " at " << offset;
        }
    }
}

TEST(InsituParse, ReadsUpToTheFirstNulWithStringsInPlace) {
    std::string text = std::string("{\"k\": \"va\\u0041lue\"}") + '\0' + "not JSON";
    AppendParseSlack(&text);
    StringEvents events;
    const rapidjson::ParseResult result =
        ParseInPlace(&text[0], text.size() - kParseSlack, &events);
    ASSERT_FALSE(result.IsError());
    ASSERT_EQ(events.strings.size(), 2u);
    EXPECT_EQ(events.strings[0].value, "k");
    EXPECT_EQ(events.strings[1].value, "vaAlue");
    // The strings lie in the text's own bytes, each ended by a NUL there.
    for (const StringEvents::Seen& seen : events.strings) {
        EXPECT_GE(seen.text, text.data());
        EXPECT_LT(seen.text, text.data() + text.size());
        EXPECT_EQ(seen.text[seen.value.size()], '\0');
    }
}

}  // namespace

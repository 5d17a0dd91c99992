// The in-place parse: the slack behind a text, and one reading of every text in every build.
#include "public/insituparse.h"

#include <gtest/gtest.h>

#include <string>

#include "rapidjson/document.h"

namespace {

// A text as ParseInPlace takes it, parsed.
bool ParsesWithoutError(std::string text, JsonDocument* document) {
    AppendParseSlack(&text);
    ParseInPlace(&text, document);
    return !document->HasParseError();
}

TEST(InsituParse, SlackIsZeroBytesBehindTheText) {
    std::string text = "{}";
    AppendParseSlack(&text);
    EXPECT_EQ(text, "{}" + std::string(kParseSlack, '\0'));
}

// RapidJSON's SSE2 string scan would let 0x1A to 0x1F through; wherever a raw control character
// stands in a long string, the parse fails as the scalar scan fails.
TEST(InsituParse, RawControlCharactersInAStringFailInEveryBuild) {
    for (int byte = 0x01; byte < 0x20; ++byte) {
        for (const std::size_t offset : {0u, 7u, 15u, 16u, 17u, 31u, 32u, 47u}) {
            std::string strBody(48, 'a');
            strBody[offset] = static_cast<char>(byte);
            JsonDocument document;
            EXPECT_FALSE(ParsesWithoutError("{\"k\": \"" + strBody + "\"}", &document))
                << "byte " << byte << " at " << offset;
        }
    }
}

TEST(InsituParse, ReadsUpToTheFirstNulWithStringsInPlace) {
    std::string text = std::string("{\"k\": \"value\"}") + '\0' + "not JSON";
    AppendParseSlack(&text);
    JsonDocument document;
    ParseInPlace(&text, &document);
    ASSERT_FALSE(document.HasParseError());
    ASSERT_TRUE(document.IsObject());
    const auto itMember = document.MemberBegin();
    ASSERT_NE(itMember, document.MemberEnd());
    ASSERT_TRUE(itMember->value.IsString());
    EXPECT_STREQ(itMember->value.GetString(), "value");
    // The string lies in the text's own bytes.
    EXPECT_GE(itMember->value.GetString(), text.data());
    EXPECT_LT(itMember->value.GetString(), text.data() + text.size());
}

}  // namespace

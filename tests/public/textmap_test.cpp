// The stored settings' map against std::map as the oracle: the same lookups, every key found
// or missed alike, and a later value for a key replacing the earlier one, through every growth.
#include "public/textmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;

// Keys that differ in their last byte, in a NUL, in their length or not at all.
std::string KeyOf(std::mt19937* generator) {
    static const std::string kParts[] = {""s,  "a"s,  "b"s,       "Base"s,
                                         "_"s, "\0"s, "English"s, "\xFF"s};
    std::string strKey;
    const unsigned nParts = (*generator)() % 4;
    for (unsigned i = 0; i < nParts; ++i) {
        strKey += kParts[(*generator)() % (sizeof kParts / sizeof kParts[0])];
    }
    return strKey;
}

TEST(TextMap, StoresAndFindsAsAnOrderedMapDoes) {
    std::mt19937 generator(7);
    for (int round = 0; round < 20; ++round) {
        TextMap<TextSpan> texts;
        TextMap<std::int32_t> ids;
        std::map<std::string, std::string> textOracle;
        std::map<std::string, std::int32_t> idOracle;
        if (round % 2 == 1) {
            texts.ReserveFor(static_cast<std::size_t>(round) * 10, static_cast<std::size_t>(round));
        }
        const int nOperations = 50 * round;
        for (int i = 0; i < nOperations; ++i) {
            const std::string strKey = KeyOf(&generator);
            const std::string strText = KeyOf(&generator) + std::to_string(i);
            texts.SetText(strKey, strText);
            textOracle[strKey] = strText;
            ids.Set(strKey, i);
            idOracle[strKey] = i;
        }
        ASSERT_EQ(texts.Size(), textOracle.size());
        ASSERT_EQ(ids.Size(), idOracle.size());
        for (int i = 0; i < 500; ++i) {
            const std::string strKey = KeyOf(&generator);
            const auto itText = textOracle.find(strKey);
            std::string_view text;
            ASSERT_EQ(texts.FindText(strKey, &text), itText != textOracle.end());
            if (itText != textOracle.end()) {
                EXPECT_EQ(text, itText->second);
            }
            const auto itId = idOracle.find(strKey);
            const std::int32_t* id = ids.Find(strKey);
            ASSERT_EQ(id != nullptr, itId != idOracle.end());
            if (id != nullptr) {
                EXPECT_EQ(*id, itId->second);
            }
        }
        std::map<std::string, std::string> visited;
        texts.ForEach([&](std::string_view key, TextSpan span) {
            EXPECT_TRUE(visited.emplace(key, texts.View(span)).second);
        });
        EXPECT_EQ(visited, textOracle);
    }
}

// Room reserved for entries and their bytes takes them without moving a text, on an empty map
// and on one that holds entries already; a key stored again takes no new entry.
TEST(TextMap, ReservedRoomTakesTheEntriesWithoutMoving) {
    TextMap<TextSpan> texts;
    for (int round = 0; round < 2; ++round) {
        const std::string strFirst = "first" + std::to_string(round);
        texts.ReserveFor(101, 2 * strFirst.size() + 100 * 8);
        texts.SetText(strFirst, strFirst);
        std::string_view first;
        ASSERT_TRUE(texts.FindText(strFirst, &first));
        for (int i = 0; i < 100; ++i) {
            const std::string strKey = "k" + std::to_string(round) + "-" + std::to_string(i % 50);
            texts.SetText(strKey, std::string(8 - strKey.size(), 'v'));
        }
        std::string_view again;
        ASSERT_TRUE(texts.FindText(strFirst, &again));
        EXPECT_EQ(again.data(), first.data());
        EXPECT_EQ(texts.Size(), static_cast<std::size_t>(51 * (round + 1)));
    }
}

TEST(TextMap, EmptyMapFindsNothing) {
    const TextMap<TextSpan> texts;
    std::string_view text;
    EXPECT_FALSE(texts.FindText("", &text));
    EXPECT_FALSE(texts.FindText("Base", &text));
    EXPECT_TRUE(texts.Empty());
}

}  // namespace

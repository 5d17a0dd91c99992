// Lookalike names: the slips counted as a full table of edit distances counts them, and the
// index answering exactly as comparing a text with every name does.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "textmatch.h"

namespace {

std::string RandomText(std::mt19937* generator, std::size_t nMaxLength) {
    // Few letters, in both cases, so that many texts lie within two edits of each other.
    static const char kLetters[] = "abAB-";
    std::string strText((*generator)() % (nMaxLength + 1), ' ');
    for (char& ch : strText) {
        ch = kLetters[(*generator)() % (sizeof kLetters - 1)];
    }
    return strText;
}

// Edits between two texts in any letter case (insertions, deletions, substitutions, swaps of
// neighbours), from the whole table of distances.
std::size_t FullTableDistance(const std::string& a, const std::string& b) {
    const std::string strA = tool::AsciiLower(a);
    const std::string strB = tool::AsciiLower(b);
    std::vector<std::vector<std::size_t>> d(strA.size() + 1,
                                            std::vector<std::size_t>(strB.size() + 1));
    for (std::size_t i = 0; i <= strA.size(); ++i) {
        for (std::size_t j = 0; j <= strB.size(); ++j) {
            if (i == 0 || j == 0) {
                d[i][j] = i + j;
                continue;
            }
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (strA[i - 1] == strB[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && strA[i - 1] == strB[j - 2] && strA[i - 2] == strB[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[strA.size()][strB.size()];
}

TEST(LooksLike, CountsSlipsAsTheWholeTableOfDistancesDoes) {
    const struct {
        const char* text;
        const char* name;
        bool looksLike;
    } cases[] = {
        {"Hmoe", "Home", true},           // a swap is one slip
        {"Hoem", "Home", true},           //
        {"Hme", "Home", true},            //
        {"Hm", "Home", false},            // short names tolerate one slip
        {"Suport", "SUpport", true},      // two from six bytes on
        {"Spoprt", "SUpport", true},      //
        {"Spprt", "SUpport", true},       //
        {"Sprt", "SUpport", false},       // three
        {"SUPPORT", "SUpport", true},     // letter case alone
        {"SUpport", "SUpport", false},    // the name itself
        {"", "Buy", false},               // nothing
        {"abcdefgh", "badcfehg", false},  // four swaps
    };
    for (const auto& item : cases) {
        EXPECT_EQ(tool::LooksLike(item.text, item.name), item.looksLike)
            << item.text << " " << item.name;
    }
    std::mt19937 generator(11);
    for (int i = 0; i < 20000; ++i) {
        const std::string strText = RandomText(&generator, 9);
        const std::string strName = RandomText(&generator, 9);
        const std::size_t nTolerance = strName.size() >= 6 ? 2 : 1;
        const bool bExpected = strText != strName && !strText.empty() &&
                               FullTableDistance(strText, strName) <= nTolerance;
        ASSERT_EQ(tool::LooksLike(strText, strName), bExpected) << strText << " " << strName;
    }
}

// Names of one spelling in several letter cases are one entry of the index: a text that is one
// of them gets the next, and an empty name is no answer.
TEST(LookalikeIndex, AnswersForEachOfTheCasesOfOneSpelling) {
    const std::vector<std::string> names = {"", "forum", "Forum", "FORUM", "Forums", "forum"};
    tool::LookalikeIndex index;
    for (const std::string& name : names) {
        index.Add(name);
    }
    for (const char* text : {"forum", "Forum", "FORUM", "fOrUm", "Forums", "forms", "x", ""}) {
        EXPECT_EQ(index.Find(text), tool::FindLookalike(text, names)) << text;
    }
    EXPECT_EQ(index.Find("forum"), "Forum");
    EXPECT_EQ(index.Find("Forum"), "forum");
}

TEST(LookalikeIndex, FindsWhatComparingWithEveryNameFinds) {
    std::mt19937 generator(5);
    std::vector<std::string> names = {"Buy", "SUpport", "Home", "CustomerCenter"};
    for (int i = 0; i < 300; ++i) {
        names.push_back(RandomText(&generator, 9));
    }
    // Names too long for the index, and a text that is one edit from one of them.
    names.push_back(std::string(70, 'a') + "b");
    names.push_back(std::string(80, 'b'));
    tool::LookalikeIndex index;
    for (const std::string& name : names) {
        index.Add(name);
    }
    std::vector<std::string> texts = {"",
                                      "buy",
                                      "Suport",
                                      "SUppotr",
                                      "Hmoe",
                                      "customercentre",
                                      std::string(71, 'a'),
                                      std::string(79, 'b')};
    for (int i = 0; i < 600; ++i) {
        texts.push_back(RandomText(&generator, 11));
    }
    int nFound = 0;
    for (const std::string& text : texts) {
        const std::string strExpected = tool::FindLookalike(text, names);
        ASSERT_EQ(index.Find(text), strExpected) << text;
        nFound += strExpected.empty() ? 0 : 1;
    }
    EXPECT_GT(nFound, 300);
    EXPECT_EQ(index.Find("Suport"), "SUpport");
    EXPECT_EQ(index.Find(std::string(71, 'a')), std::string(70, 'a') + "b");
}

// A file can make any number of names share a deletion variant, or a length too long for
// variants: a lookup compares a text with a bounded number of them, however many there are,
// and still finds a name that looks like it.
TEST(LookalikeIndex, ComparesATextWithBoundedlyManyNamesThatShareAVariant) {
    // Each name is a stem and two bytes of 0x80 to 0xFF, each text the stem and two digits: every
    // name is two slips from every text, and none is one slip from any.
    const std::size_t nTexts = 20;
    auto comparisonsPerText = [nTexts](const std::string& stem, std::size_t nNames) {
        tool::LookalikeIndex index;
        for (std::size_t i = 0; i < nNames; ++i) {
            index.Add(stem + static_cast<char>(0x80 + i / 128) + static_cast<char>(0x80 + i % 128));
        }
        for (std::size_t i = 0; i < nTexts; ++i) {
            const std::string strText =
                stem + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10);
            const std::string strFound = index.Find(strText);
            EXPECT_TRUE(tool::LooksLike(strText, strFound)) << strText;
        }
        return index.Comparisons() / nTexts;
    };
    for (const std::string& stem : {std::string("abcdefgh"), std::string(68, 'a')}) {
        SCOPED_TRACE(stem.size());
        const std::size_t nFew = comparisonsPerText(stem, 2000);
        EXPECT_EQ(comparisonsPerText(stem, 8000), nFew);
        EXPECT_LT(nFew, 2000u);
    }
}

}  // namespace

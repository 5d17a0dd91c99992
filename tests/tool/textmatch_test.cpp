// The index of lookalike names answers exactly as comparing a text with every name does.
#include <gtest/gtest.h>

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

}  // namespace

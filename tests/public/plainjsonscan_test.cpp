// The quick plain scan against RapidJSON's in-place reader: every text the scan takes, RapidJSON
// takes with the same events (strings at the same places); the texts it must take, and those it
// must leave to RapidJSON. Cases come as a table, then as mutations of the fuzz seeds.
#include "public/plainjsonscan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/jsonevents.h"

namespace {

using jsonevents::Outcome;

// What the scan claims of a text it takes, checked; whether it took it.
bool ExpectTakenAsRapidJsonTakesIt(const std::string& text) {
    const Outcome scan = jsonevents::Scan(text);
    EXPECT_TRUE(scan.isTextKept) << "the scan wrote to " << text;
    if (scan.isTaken) {
        const Outcome parse = jsonevents::Parse(text);
        EXPECT_TRUE(parse.isTaken) << text;
        EXPECT_EQ(scan.events, parse.events) << text;
    }
    return scan.isTaken;
}

std::string Nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + "1" +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST(PlainJsonScan, TakesPlainTextsAsRapidJsonReadsThem) {
    const std::string kTaken[] = {
        "{}",
        "[]",
        " \t\r\n{ } \n",
        "{\"Domain\": \"https://www.example.com\", \"ProdutctIds\": {\"English\": 1033}}",
        "{\"a\": [1, -2, 0, -0, true, false, null, \"x\", {}, [], {\"b\": [[]]}]}",
        "{\"k\":\"v\",\"k\":\"w\"}",
        "\"a root string\"",
        "0",
        "-2147483648",
        "2147483647",
        "2147483648",
        "4294967295",
        "[\"bytes above ASCII: \xC3\xA9 \xE2\x80\xA8 \xFF\x80\"]",
        "[\"sixteen bytes..\", \"and a string of more than sixteen bytes to scan in blocks\"]",
        std::string("{\"a\": 1}") + '\0' + "anything after the first NUL",
        Nested(static_cast<int>(plainjson::kMaxDepth)),
    };
    for (const std::string& text : kTaken) {
        EXPECT_TRUE(ExpectTakenAsRapidJsonTakesIt(text)) << text;
    }
}

TEST(PlainJsonScan, LeavesEverythingElseToRapidJson) {
    const std::string kDeclined[] = {
        // What RapidJSON takes, the scan does not read.
        "[\"an escape: \\\"\"]",
        "[\"\\u00e9\"]",
        "{\"a\\/b\": 1}",
        "[1.5]",
        "[1e3]",
        "[1E3]",
        "[-2147483649]",
        "[4294967296]",
        "[12345678901]",
        Nested(static_cast<int>(plainjson::kMaxDepth) + 1),
        // What RapidJSON refuses.
        "",
        " \n ",
        "[\"a raw\ttab\"]",
        "[\"a raw \x1F\"]",
        std::string("[\"a NUL") + '\0' + " inside\"]",
        "[\"unterminated",
        "[01]",
        "[-]",
        "[-a]",
        "[1,]",
        "{\"a\": 1,}",
        "{\"a\" 1}",
        "{1: 2}",
        "{\"a\": 1 \"b\": 2}",
        "[1 2]",
        "[tru]",
        "[nul]",
        "[falsy]",
        "{} {}",
        "{}x",
        "\xEF\xBB\xBF{}",
        "[",
        "{\"a\":",
        "]",
        "[}",
        "{]",
    };
    for (const std::string& text : kDeclined) {
        EXPECT_FALSE(ExpectTakenAsRapidJsonTakesIt(text)) << text;
    }
}

// Every place a string can stop, at every offset within the scan's blocks: the stop found is the
// first one.
TEST(PlainJsonScan, FindsTheFirstStopAtEveryOffset) {
    const char kStops[] = {'"', '\\', '\0', '\x01', '\x1F', '\n'};
    for (const char stop : kStops) {
        for (std::size_t offset = 0; offset < 40; ++offset) {
            // Bytes that never stop a string around it, the ones nearest the stops included.
            std::string strText;
            for (std::size_t i = 0; i < offset; ++i) {
                const char kPlain[] = {' ', '!', '#', '[', ']', '\x7F', '\x80', '\xFF', 'a'};
                strText += kPlain[i % sizeof kPlain];
            }
            strText += stop;
            strText += "\"\\";
            AppendParseSlack(&strText);
            EXPECT_EQ(plainjson::FindStringStop(strText.data()), strText.data() + offset)
                << "stop " << int(stop) << " at " << offset;
        }
    }
}

// The fuzz seeds of both documents and the tool's fixtures, in the order of their names.
std::vector<std::string> Seeds() {
    std::vector<std::filesystem::path> paths;
    for (const char* directory :
         {"fuzz/corpus/settings", "fuzz/corpus/config", "tests/tool/fixtures"}) {
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::string(VELMORA_SOURCE_DIR) + "/" + directory)) {
            if (entry.is_regular_file()) {
                paths.push_back(entry.path());
            }
        }
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> seeds;
    for (const std::filesystem::path& path : paths) {
        std::ifstream in(path, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

// Damage of the kinds that move a text across the scan's borders: a JSON byte inserted or
// removed, an escape, a control character, a digit, a cut.
TEST(PlainJsonScan, MutatedSeedsAreTakenOnlyAsRapidJsonTakesThem) {
    static const char kInserted[] = {'"', '\\', '{', '}', '[',  ']',  ',',    ':',  '0',
                                     '-', '.',  'e', ' ', '\n', '\t', '\x1F', '\0', 't'};
    std::mt19937 generator(20261226);
    int nTaken = 0;
    int nTexts = 0;
    for (const std::string& seed : Seeds()) {
        nTaken += ExpectTakenAsRapidJsonTakesIt(seed) ? 1 : 0;
        ++nTexts;
        for (int i = 0; i < 300; ++i) {
            std::string strText = seed;
            const std::size_t pos = generator() % (strText.size() + 1);
            switch (generator() % 3) {
                case 0:
                    strText.insert(pos, 1, kInserted[generator() % sizeof kInserted]);
                    break;
                case 1:
                    if (pos < strText.size()) {
                        strText.erase(pos, 1);
                    }
                    break;
                default:
                    strText.resize(pos);
                    break;
            }
            nTaken += ExpectTakenAsRapidJsonTakesIt(strText) ? 1 : 0;
            ++nTexts;
        }
    }
    // Both sides of the border are reached.
    EXPECT_GT(nTaken, nTexts / 20);
    EXPECT_LT(nTaken, nTexts);
}

}  // namespace

// velmora diff tells what users see change when one settings file replaces another: each case
// is a pair of files, the lines that must be told and the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "rapidjson/document.h"
#include "rapidjson/error/en.h"
#include "runtool.h"
#include "support/workedexample.h"

namespace {

namespace fs = std::filesystem;

constexpr char kSettings[] = R"({
  "Domain": "https://a.example",
  "ProdutctIds": {"English": 1001, "German": 1002},
  "HomeForShow": {"Base": "https://a.example/start"},
  "Customs": [{"key": "Forum", "Parameter": "a=forum"}],
  "Agent": {"German": [{"key": "Buy", "address": "https://a.example/kaufen"}]}
})";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t pos = text.find(from);
    EXPECT_NE(pos, std::string::npos) << from;
    return pos == std::string::npos ? text : text.replace(pos, from.size(), to);
}

// A directory of this test's own, so that lanes running at once never share files.
class DiffTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("velmora_diff_test_" + std::to_string(std::random_device{}()));
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(m_dir, error);
    }
    std::string Write(const std::string& name, const std::string& content) {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.u8string();
    }
    fs::path m_dir;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string strLine; std::getline(stream, strLine);) {
        lines.push_back(strLine);
    }
    return lines;
}

struct Case {
    const char* what;
    std::string before;
    std::string after;
    std::vector<std::string> lines;  // the whole output, else its first lines
    std::size_t lineCount;
};

TEST_F(DiffTest, TellsTheRowsThatChangeAndNothingElse) {
    const Case cases[] = {
        {"identical files", kSettings, kSettings, {}, 0},
        {"whitespace only",
         kSettings,
         Replaced(kSettings, "\n  \"Domain\"", "\n\n\t\"Domain\""),
         {},
         0},
        {"encrypted and plain of the same settings",
         testsupport::ConfigFile(kSettings),
         kSettings,
         {},
         0},
        {"domain: every composed address of every row",
         kSettings,
         Replaced(kSettings, "\"https://a.example\"", "\"https://b.example\""),
         {"English  LinkInstalled: https://a.example/go?pid=1001&a=i&v= -> "
          "https://b.example/go?pid=1001&a=i&v="},
         29},
        {"product id: the language's composed addresses and its id",
         kSettings,
         Replaced(kSettings, "\"German\": 1002", "\"German\": 1003"),
         {"German  LinkInstalled: https://a.example/go?pid=1002&a=i&v= -> "
          "https://a.example/go?pid=1003&a=i&v="},
         10},
        {"override added",
         kSettings,
         Replaced(
             kSettings, "\"Agent\": {",
             "\"Agent\": {\"Base\": [{\"key\": \"Home\", \"address\": \"https://c.example/\"}],"),
         {"English  LinkHome: https://a.example/go?pid=1001&a=dh&v= -> https://c.example/",
          "German  LinkHome: https://a.example/go?pid=1002&a=dh&v= -> https://c.example/",
          "(other languages)  LinkHome: https://a.example/go?pid=0&a=dh&v= -> "
          "https://c.example/"},
         3},
        {"Disable added",
         kSettings,
         Replaced(kSettings, "https://a.example/kaufen", "Disable"),
         {"German  LinkBuy: https://a.example/kaufen -> disabled"},
         1},
        {"custom link renamed",
         kSettings,
         Replaced(kSettings, "\"key\": \"Forum\"", "\"key\": \"Board\""),
         {"English  LinkCustom \"Forum\": https://a.example/go?pid=1001&a=forum&v= -> "
          "https://a.example/go?pid=1001&&v="},
         6},
        {"start page",
         kSettings,
         Replaced(kSettings, "\"Base\": \"https://a.example/start\"",
                  "\"Base\": \"https://a.example/start\", \"German\": \"https://a.example/de\""),
         {"German  HomeForShow: \"https://a.example/start\" -> \"https://a.example/de\""},
         1},
        {"language added",
         kSettings,
         Replaced(kSettings, "\"German\": 1002", "\"German\": 1002, \"French\": 1004"),
         {"French  LinkInstalled: https://a.example/go?pid=0&a=i&v= -> "
          "https://a.example/go?pid=1004&a=i&v="},
         11},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const tooltest::Outcome outcome = tooltest::Velmora(
            {"diff", Write("old.json", test.before), Write("new.json", test.after)});
        const std::vector<std::string> lines = Lines(outcome.out);
        EXPECT_EQ(lines.size(), test.lineCount) << outcome.out;
        for (std::size_t i = 0; i < test.lines.size() && i < lines.size(); ++i) {
            EXPECT_EQ(lines[i], test.lines[i]);
        }
        EXPECT_EQ(outcome.status, test.lineCount == 0 ? 0 : 1) << outcome.err;
        // The other way round tells as many changes: an added language is a removed one.
        const tooltest::Outcome back = tooltest::Velmora(
            {"diff", Write("old.json", test.after), Write("new.json", test.before)});
        EXPECT_EQ(Lines(back.out).size(), test.lineCount) << back.out;
        EXPECT_EQ(back.status, outcome.status);
    }
}

TEST_F(DiffTest, JsonHoldsEachChangeWithNothingOpensAsNull) {
    const std::string strOld = Write("old.json", kSettings);
    const std::string strNew =
        Write("new.json", Replaced(Replaced(kSettings, "https://a.example/kaufen", "Disable"),
                                   "\"German\": 1002", "\"German\": 7"));
    const tooltest::Outcome outcome =
        tooltest::Velmora({"diff", "--format", "json", strOld, strNew});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    rapidjson::Document document;
    document.Parse(outcome.out.c_str(), outcome.out.size());
    ASSERT_FALSE(document.HasParseError()) << rapidjson::GetParseError_En(document.GetParseError());
    const rapidjson::Value& links = document["links"];
    ASSERT_EQ(links.Size(), 10u) << outcome.out;
    bool bSawBuy = false;
    for (const rapidjson::Value& change : links.GetArray()) {
        EXPECT_STREQ(change["language"].GetString(), "German");
        if (std::string(change["link"].GetString()) == "LinkBuy") {
            bSawBuy = true;
            EXPECT_STREQ(change["before"].GetString(), "https://a.example/kaufen");
            EXPECT_TRUE(change["after"].IsNull());
            EXPECT_STREQ(change["afterOutcome"].GetString(), "disabled");
        }
    }
    EXPECT_TRUE(bSawBuy);
    ASSERT_EQ(document["productIds"].Size(), 1u);
    EXPECT_STREQ(document["productIds"][0]["before"].GetString(), "1002");
    EXPECT_STREQ(document["productIds"][0]["after"].GetString(), "7");
    EXPECT_EQ(document["homeForShow"].Size(), 0u);
}

TEST_F(DiffTest, HtmlEscapesAndLinksOnlyWebAddresses) {
    const std::string strOld = Write("old.json", kSettings);
    const std::string strNew =
        Write("new.json", Replaced(kSettings, "https://a.example/kaufen", "javascript:alert(<x>)"));
    const tooltest::Outcome outcome =
        tooltest::Velmora({"diff", "--format", "html", strOld, strNew});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_NE(outcome.out.find("<a href=\"https://a.example/kaufen\">"), std::string::npos);
    EXPECT_EQ(outcome.out.find("href=\"javascript"), std::string::npos);
    EXPECT_EQ(outcome.out.find("<x>"), std::string::npos);
    EXPECT_NE(outcome.out.find("&lt;x&gt;"), std::string::npos);
}

TEST_F(DiffTest, UnreadableFileAndBadUsageAreToldApart) {
    const std::string strOld = Write("old.json", kSettings);
    const std::string strMissing = (m_dir / "missing.json").u8string();
    const tooltest::Outcome missing = tooltest::Velmora({"diff", strOld, strMissing});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("cannot read NEW"), std::string::npos) << missing.err;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"diff", strOld},
          {"diff", strOld, strOld, "--format", "xml"},
          {"diff", strOld, strOld, "--version", "1.x"},
          {"diff", strOld, strOld, "--version", "1.2", "--host", strOld}}) {
        EXPECT_EQ(tooltest::Velmora(arguments).status, 2) << arguments.back();
    }
}

}  // namespace

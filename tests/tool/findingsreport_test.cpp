// The machine formats of velmora check: its JSON read back by RapidJSON, field by field, and
// the rule table held to what the fixtures make the checker emit.
#include "findingsreport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "check.h"
#include "rapidjson/document.h"
#include "rapidjson/error/en.h"
#include "runtool.h"

namespace {

const std::string kFixtures = VELMORA_TOOL_FIXTURES;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

rapidjson::Document Parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseValidateEncodingFlag>(text.c_str(), text.size());
    EXPECT_FALSE(document.HasParseError()) << rapidjson::GetParseError_En(document.GetParseError())
                                           << " at " << document.GetErrorOffset() << " in " << text;
    return document;
}

std::string Text(const rapidjson::Value& value) {
    return std::string(value.GetString(), value.GetStringLength());
}

TEST(FindingsReport, JsonHoldsEveryFindingFieldByField) {
    for (const char* name :
         {"repeated.json", "unsafe_address.json", "rules/config_nul_empty_override.json"}) {
        SCOPED_TRACE(name);
        const std::string strPath = kFixtures + "/" + name;
        const std::vector<tool::Finding> findings = tool::CheckFile(ReadFile(strPath)).findings;
        ASSERT_GE(findings.size(), 2u);
        const tooltest::Outcome outcome = tooltest::Velmora({"check", strPath, "--format", "json"});
        EXPECT_EQ(outcome.status, tool::HasErrors(findings) ? 1 : 0);
        EXPECT_EQ(outcome.err, "");
        const rapidjson::Document document = Parse(outcome.out);
        ASSERT_TRUE(document.IsArray());
        ASSERT_EQ(document.Size(), findings.size());
        for (rapidjson::SizeType i = 0; i < document.Size(); ++i) {
            const rapidjson::Value& item = document[i];
            const tool::Finding& finding = findings[i];
            ASSERT_TRUE(item.IsObject());
            EXPECT_EQ(item.MemberCount(), 6u);
            EXPECT_EQ(Text(item["file"]), strPath);
            EXPECT_EQ(item["line"].GetInt(), finding.line);
            EXPECT_EQ(item["column"].GetInt(), finding.column);
            EXPECT_EQ(Text(item["severity"]),
                      finding.severity == tool::Severity::Error ? "error" : "warning");
            EXPECT_EQ(Text(item["rule"]), finding.rule);
            EXPECT_EQ(Text(item["message"]), finding.message);
        }
    }
}

TEST(FindingsReport, JsonOfNoFindingsIsAnEmptyArray) {
    const tooltest::Outcome outcome = tooltest::Velmora(
        {"check", std::string(VELMORA_EXAMPLES_DIR) + "/settings.json", "--format", "json"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "[]\n");
    EXPECT_EQ(tool::FormatFindingsJson("f", {}), "[]\n");
}

TEST(FindingsReport, JsonAndSarifTextsAreValidUtf8) {
    const std::vector<tool::Finding> findings = {
        {1, 2, tool::Severity::Warning, tool::rule::kTextCut, "bad \xC3 byte \xFF", {}, {}}};
    const rapidjson::Document json = Parse(tool::FormatFindingsJson("name\xFE.json", findings));
    EXPECT_EQ(Text(json[0]["file"]), "name\xEF\xBF\xBD.json");
    EXPECT_EQ(Text(json[0]["message"]), "bad \xEF\xBF\xBD byte \xEF\xBF\xBD");
    const rapidjson::Document sarif =
        Parse(tool::FormatFindingsSarif(tool::PathUriReference("name\xFE.json"), findings));
    const rapidjson::Value& result = sarif["runs"][0]["results"][0];
    EXPECT_EQ(Text(result["message"]["text"]), "bad \xEF\xBF\xBD byte \xEF\xBF\xBD");
    EXPECT_EQ(Text(result["locations"][0]["physicalLocation"]["artifactLocation"]["uri"]),
              "name%FE.json");
}

TEST(FindingsReport, PathsBecomeUriReferences) {
    const struct {
        const char* path;
        const char* uri;
    } kCases[] = {
        {"QNConfig.json", "QNConfig.json"},
        {"dir/sub dir/a#b?.json", "dir/sub%20dir/a%23b%3F.json"},
        {"dir\\win\\x.json", "dir/win/x.json"},
        {"c:x.json", "c%3Ax.json"},  // a colon in the first segment would read as a scheme
        {"100%.json", "100%25.json"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e.json",
         "Gr%C3%BC%C3%9Fe.json"},
        {"~a_b-c.d", "~a_b-c.d"},
    };
    for (const auto& item : kCases) {
        EXPECT_EQ(tool::PathUriReference(item.path), item.uri) << item.path;
    }
}

// The exit status is the same in every format: errors fail, warnings alone do not; an unknown
// format is bad usage.
TEST(FindingsReport, FormatsKeepTheExitStatus) {
    const std::string strErrors = kFixtures + "/unsafe_address.json";
    const std::string strWarnings = kFixtures + "/repeated.json";
    const std::string strClean = std::string(VELMORA_EXAMPLES_DIR) + "/settings.json";
    const struct {
        std::string path;
        const char* format;
        int status;
    } kCases[] = {
        {strErrors, "text", 1},   {strErrors, "json", 1},   {strErrors, "sarif", 1},
        {strWarnings, "text", 0}, {strWarnings, "json", 0}, {strWarnings, "sarif", 0},
        {strClean, "text", 0},    {strClean, "json", 0},    {strClean, "sarif", 0},
        {strClean, "xml", 2},     {strClean, "JSON", 2},
    };
    for (const auto& item : kCases) {
        EXPECT_EQ(tooltest::Velmora({"check", item.path, "--format", item.format}).status,
                  item.status)
            << item.path << " " << item.format;
    }
    EXPECT_EQ(tooltest::Velmora({"check", strErrors}).out,
              tooltest::Velmora({"check", strErrors, "--format", "text"}).out);
}

// An absolute path is told relative to the working directory: SARIF wants a relative reference.
TEST(FindingsReport, SarifTellsAnAbsolutePathRelatively) {
    const std::string strPath = std::filesystem::absolute(kFixtures + "/repeated.json").u8string();
    const tooltest::Outcome outcome = tooltest::Velmora({"check", strPath, "--format", "sarif"});
    const rapidjson::Document log = Parse(outcome.out);
    const std::string strUri = Text(log["runs"][0]["results"][0]["locations"][0]["physicalLocation"]
                                       ["artifactLocation"]["uri"]);
    EXPECT_NE(strUri.front(), '/') << strUri;
    EXPECT_EQ(strUri.find(':'), std::string::npos) << strUri;
    const std::string strSuffix = "fixtures/repeated.json";
    ASSERT_GE(strUri.size(), strSuffix.size());
    EXPECT_EQ(strUri.substr(strUri.size() - strSuffix.size()), strSuffix);
}

TEST(FindingsReport, SarifResultsNameTheirRules) {
    const std::string strPath = kFixtures + "/repeated.json";
    const std::vector<tool::Finding> findings = tool::CheckFile(ReadFile(strPath)).findings;
    const rapidjson::Document log = Parse(tool::FormatFindingsSarif("repeated.json", findings));
    EXPECT_EQ(Text(log["version"]), "2.1.0");
    ASSERT_EQ(log["runs"].Size(), 1u);
    const rapidjson::Value& run = log["runs"][0];
    EXPECT_EQ(Text(run["columnKind"]), "unicodeCodePoints");
    const rapidjson::Value& rules = run["tool"]["driver"]["rules"];
    ASSERT_EQ(rules.Size(), tool::Rules().size());
    const rapidjson::Value& results = run["results"];
    ASSERT_EQ(results.Size(), findings.size());
    for (rapidjson::SizeType i = 0; i < results.Size(); ++i) {
        const rapidjson::Value& result = results[i];
        const rapidjson::Value& rule = rules[result["ruleIndex"].GetUint()];
        EXPECT_EQ(Text(result["ruleId"]), findings[i].rule);
        EXPECT_EQ(Text(rule["id"]), findings[i].rule);
        EXPECT_EQ(Text(result["level"]), Text(rule["defaultConfiguration"]["level"]));
        const rapidjson::Value& region = result["locations"][0]["physicalLocation"]["region"];
        EXPECT_EQ(region["startLine"].GetInt(), findings[i].line);
        EXPECT_EQ(region["startColumn"].GetInt(), findings[i].column);
    }
}

// Every rule in the table is one that some fixture makes the checker emit; no finding carries an
// identifier outside the table.
TEST(FindingsReport, TheFixturesEmitExactlyTheRulesOfTheTable) {
    std::set<std::string> table;
    for (const tool::Rule& rule : tool::Rules()) {
        EXPECT_TRUE(table.insert(rule.id).second) << "twice: " << rule.id;
        EXPECT_NE(std::string(rule.summary), "");
        EXPECT_NE(std::string(rule.help), "");
    }
    std::set<std::string> seen;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kFixtures)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::string strPath = entry.path().u8string();
        for (const tool::Finding& finding : tool::CheckFile(ReadFile(strPath)).findings) {
            ASSERT_NE(finding.rule, nullptr) << strPath << ": " << finding.message;
            const std::size_t index = tool::RuleIndex(finding.rule);
            ASSERT_LT(index, tool::Rules().size()) << finding.rule;
            seen.insert(finding.rule);
        }
    }
    std::set<std::string> unseen;
    for (const std::string& id : table) {
        if (seen.count(id) == 0) {
            unseen.insert(id);
        }
    }
    EXPECT_EQ(seen, table);
    for (const std::string& id : unseen) {
        ADD_FAILURE() << "no fixture emits " << id;
    }
}

TEST(FindingsReport, TheSettingsFormatDocumentListsEveryRule) {
    const std::string strDocument =
        ReadFile(std::string(VELMORA_EXAMPLES_DIR) + "/../docs/settings-format.md");
    for (const tool::Rule& rule : tool::Rules()) {
        EXPECT_NE(strDocument.find(std::string("| `") + rule.id + "` | " +
                                   (rule.level == tool::Severity::Error ? "error" : "warning")),
                  std::string::npos)
            << rule.id;
    }
}

TEST(FindingsReport, SummarisesTheFindingsAsText) {
    const std::vector<tool::Finding> findings = {
        {3, 7, tool::Severity::Error, tool::rule::kJsonSyntax, "first", {"  \"a\": 1,}", 9}, {}},
        {4, 1, tool::Severity::Warning, tool::rule::kNulByte, "second", {"x", 0}, {}}};
    EXPECT_EQ(tool::FormatFindings("f.json", findings),
              "f.json:3:7: error: first [json-syntax]\n"
              "  \"a\": 1,}\n"
              "         ^\n"
              "f.json:4:1: warning: second [nul-byte]\n"
              "x\n"
              "^\n"
              "f.json: 1 error, 1 warning\n");
    EXPECT_EQ(tool::FormatFindings("f.json", {}), "f.json: no findings\n");
    EXPECT_EQ(tool::FormatFindings("f.json", {}, {false, 1}),
              "f.json: no findings; 1 finding hidden by --disable/--severity\n");
    EXPECT_EQ(tool::FormatFindings("f.json", {findings[1]}, {false, 3}),
              "f.json:4:1: warning: second [nul-byte]\nx\n^\n"
              "f.json: 0 errors, 1 warning; 3 findings hidden by --disable/--severity\n");
}

// The caret stands under the finding in what the terminal shows: each escape is as wide as
// its text, and a character that the finding's offset cuts is shown, before it, as its bytes.
TEST(FindingsReport, PutsTheCaretUnderTheEscapedLine) {
    const struct {
        tool::SourceExcerpt excerpt;
        const char* shown;
    } kCases[] = {
        {{"a\x01"
          "b",
          2},
         "a\\x01b\n     ^\n"},
        {{"\xC3\xA9x", 1}, "\xC3\xA9x\n    ^\n"},
        {{"\xFFz", 1}, "\\xFFz\n    ^\n"},
        {{"\xE2\x80\xAEz", 3, true, true}, "...\\u{202E}z...\n           ^\n"},
    };
    for (const auto& item : kCases) {
        EXPECT_EQ(tool::FormatExcerpt(item.excerpt), item.shown) << item.excerpt.text;
    }
}

}  // namespace

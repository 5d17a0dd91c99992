// velmora check as a linter in CI: each finding with its rule, source line and caret, escaped
// for the terminal; the exit statuses linters give; several files and -o; --disable and
// --severity; SARIF logs with notifications, a base, fingerprints and the rules' pages.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "check.h"
#include "findingsreport.h"
#include "rapidjson/document.h"
#include "rules.h"
#include "runtool.h"
#include "support/tempdir.h"
#include "support/workedexample.h"

namespace {

using tooltest::Outcome;
using tooltest::Velmora;

const std::string kExample = std::string(VELMORA_EXAMPLES_DIR) + "/settings.json";

// Settings with one warning (an override of an unknown page) and no error.
constexpr char kOneWarning[] = R"({"Domain": "https://a.example.com",
 "ProdutctIds": {"English": 1}, "HomeForShow": {},
 "Agent": {"Base": [{"key": "Support", "address": "https://a.example.com/help"}]}})";
// Settings with one error (no start address) and the warning of kOneWarning.
constexpr char kErrorAndWarning[] = R"({"ProdutctIds": {"English": 1}, "HomeForShow": {},
 "Agent": {"Base": [{"key": "Support", "address": "https://a.example.com/help"}]}})";

rapidjson::Document Parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseValidateEncodingFlag>(text.c_str(), text.size());
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

std::string Text(const rapidjson::Value& value) {
    return std::string(value.GetString(), value.GetStringLength());
}

class CheckReport : public testing::Test {
protected:
    std::string File(const std::string& name, const std::string& bytes) {
        m_dir.WriteFile(name, bytes);
        return m_dir.Path(name).u8string();
    }

    testsupport::TempDir m_dir;
};

// The line under the finding's line, clang's way: a caret under its column, counted in what the
// terminal shows.
TEST_F(CheckReport, EachFindingEndsWithItsRuleAndShowsItsLineWithACaret) {
    const std::string strLongValue(200, 'b');
    const struct {
        const char* name;
        std::string bytes;
        const char* position;  // LINE:COLUMN: severity and the message's start
        const char* rule;
        std::string excerpt;  // the source line and the caret line
    } kCases[] = {
        // A tab is escaped and a two-byte character is one column: the caret still stands
        // under the comma.
        {"tab.json", "{\"Nam\xC3\xA9\":\t1,}", "1:11: error: ", "json-syntax",
         "{\"Nam\xC3\xA9\":\\x091,}\n" + std::string(13, ' ') + "^\n"},
        // Nothing from the file moves the cursor, changes colours or reorders the line.
        {"escapes.json", "{\"Domain\": \"\x1B[31mred\xE2\x80\xAE\xC2\x85\"}",
         "1:13: error: ", "json-syntax",
         "{\"Domain\": \"\\x1B[31mred\\u{202E}\\u{0085}\"}\n" + std::string(12, ' ') + "^\n"},
        {"crlf.json", "{\"a\": 1,}\r\n", "1:8: error: ", "json-syntax", "{\"a\": 1,}\n       ^\n"},
        // A long line is shown as a window around the finding.
        {"long.json", "{\"a\": 1" + std::string(200, ' ') + ",}", "1:208: error: ", "json-syntax",
         "..." + std::string(120, ' ') + ",}\n" + std::string(123, ' ') + "^\n"},
        {"longvalue.json", "{\"Domain\": \"https://a.example.com/" + strLongValue + "\"",
         "1:236: error: ", "json-syntax",
         "..." + std::string(119, 'b') + "\"\n" + std::string(123, ' ') + "^\n"},
        // Inside the payload: the line of the decrypted settings, at the column the message
        // names.
        {"QNConfig.json",
         testsupport::ConfigFile("{\"Domain\": \"https://a.example.com\",\n  \"x\": 1,}"),
         "1:13: error: in the settings at 2:9", "json-syntax", "  \"x\": 1,}\n        ^\n"},
    };
    for (const auto& item : kCases) {
        SCOPED_TRACE(item.name);
        const std::string strPath = File(item.name, item.bytes);
        const Outcome outcome = Velmora({"check", strPath, "--color", "never"});
        EXPECT_EQ(outcome.status, 1);
        const std::size_t posEnd = outcome.out.find('\n');
        ASSERT_NE(posEnd, std::string::npos) << outcome.out;
        const std::string strFirst = outcome.out.substr(0, posEnd);
        EXPECT_EQ(strFirst.rfind(strPath + ":" + item.position, 0), 0u) << strFirst;
        const std::string strSuffix = std::string(" [") + item.rule + "]";
        ASSERT_GE(strFirst.size(), strSuffix.size());
        EXPECT_EQ(strFirst.substr(strFirst.size() - strSuffix.size()), strSuffix);
        EXPECT_EQ(outcome.out.substr(posEnd + 1, item.excerpt.size()), item.excerpt) << outcome.out;
    }
}

// A window into a long line starts and ends at whole characters, so that it shows no broken
// sequence, and the caret stays at the finding.
TEST_F(CheckReport, ExcerptsCutLongLinesAtCharacters) {
    std::string strLine;
    for (int i = 0; i < 300; ++i) {
        strLine += i % 3 == 0 ? "\xE2\x82\xAC" : "\xC3\xA9";  // a euro sign, an e acute
    }
    const std::string strText = "{\n" + strLine + "\r\n}";
    for (std::size_t offset = 2 + 280; offset < 2 + 300; ++offset) {
        if ((static_cast<unsigned char>(strText[offset]) & 0xC0) == 0x80) {
            continue;
        }
        SCOPED_TRACE(offset);
        const tool::SourceExcerpt excerpt = tool::ExcerptAt(strText, offset);
        EXPECT_TRUE(excerpt.cutBefore);
        EXPECT_TRUE(excerpt.cutAfter);
        EXPECT_EQ(tool::TerminalSafe(excerpt.text), excerpt.text);  // nothing to escape
        ASSERT_LE(excerpt.caret, offset);
        EXPECT_EQ(strText.substr(offset - excerpt.caret, excerpt.text.size()), excerpt.text);
        EXPECT_LE(excerpt.text.size(), 240u);
    }
    const tool::SourceExcerpt last = tool::ExcerptAt(strText, strText.size() - 1);
    EXPECT_EQ(last.text, "}");
    EXPECT_FALSE(last.cutBefore || last.cutAfter);
    const tool::SourceExcerpt shortLine = tool::ExcerptAt("{\r\n\"a\": 1,\r\n}", 9);
    EXPECT_EQ(shortLine.text, "\"a\": 1,");
    EXPECT_EQ(shortLine.caret, 6u);
}

TEST_F(CheckReport, TheFileNameReachesTheTerminalEscapedToo) {
    EXPECT_EQ(tool::FormatFindings("a\x1B]0;title\x07.json", {}),
              "a\\x1B]0;title\\x07.json: no findings\n");
}

TEST_F(CheckReport, ColoursOnlyWhenAskedFor) {
    const std::string strPath = File("s.json", kErrorAndWarning);
    const Outcome always = Velmora({"check", strPath, "--color", "always"});
    EXPECT_EQ(always.out.rfind("\x1b[1m" + strPath + ":1:1:\x1b[0m \x1b[1;31merror:\x1b[0m ", 0),
              0u)
        << always.out;
    EXPECT_NE(always.out.find("\x1b[1;35mwarning:\x1b[0m"), std::string::npos) << always.out;
    EXPECT_NE(always.out.find("\x1b[1;32m^\x1b[0m\n"), std::string::npos) << always.out;
    const Outcome never = Velmora({"check", strPath, "--color", "never"});
    EXPECT_EQ(never.out.find('\x1b'), std::string::npos) << never.out;
    // Into a file, auto is never.
    const std::string strReport = m_dir.Path("report.txt").u8string();
    EXPECT_EQ(Velmora({"check", strPath, "-o", strReport}).status, 1);
    EXPECT_EQ(m_dir.ReadFile("report.txt"), never.out);
    EXPECT_EQ(Velmora({"check", strPath, "--color", "sometimes"}).status, 2);
}

// 0 without errors, 1 with them (or with more warnings than allowed), 2 for bad usage and for a
// file that cannot be read, whatever else is found.
TEST_F(CheckReport, ExitsAsLintersDo) {
    const std::string strWarning = File("warning.json", kOneWarning);
    const std::string strError = File("error.json", kErrorAndWarning);
    const std::string strMissing = m_dir.Path("missing.json").u8string();
    const struct {
        std::vector<std::string> arguments;
        int status;
    } kCases[] = {
        {{kExample}, 0},
        {{strWarning}, 0},
        {{strError}, 1},
        {{strWarning, strError}, 1},
        {{strWarning, "--warnings-as-errors"}, 1},
        {{kExample, "--warnings-as-errors"}, 0},
        {{strWarning, "--max-warnings", "1"}, 0},
        {{strWarning, strWarning, "--max-warnings", "1"}, 1},
        {{strWarning, "--max-warnings", "0"}, 1},
        {{strWarning, "--severity", "error", "--warnings-as-errors"}, 0},
        {{strError, "--disable", "start-address-missing"}, 0},
        {{strError, "--disable", "start-address-missing", "--warnings-as-errors"}, 1},
        {{strMissing}, 2},
        {{strError, strMissing}, 2},
        {{strMissing, kExample, "--format", "sarif"}, 2},
        {{strWarning, "--max-warnings", "-1"}, 2},
        {{strWarning, "--severity", "info"}, 2},
        {{strWarning, "--disable", "override-key-unknwn"}, 2},
        {{strWarning, "-o", ""}, 2},
    };
    for (const auto& item : kCases) {
        std::vector<std::string> arguments = item.arguments;
        arguments.insert(arguments.begin(), "check");
        SCOPED_TRACE(testing::PrintToString(arguments));
        const Outcome outcome = Velmora(arguments);
        EXPECT_EQ(outcome.status, item.status) << outcome.out << outcome.err;
    }
    const Outcome tooMany = Velmora({"check", strWarning, "--max-warnings", "0"});
    EXPECT_EQ(tooMany.err, "velmora: check: 1 warning, more than --max-warnings 0 allows\n");
}

// The findings of every file, each file's summary after them, one status; an unreadable file
// is told on err and the others are still checked.
TEST_F(CheckReport, ChecksSeveralFilesIntoOneReport) {
    const std::string strWarning = File("warning.json", kOneWarning);
    const std::string strError = File("error.json", kErrorAndWarning);
    const std::string strMissing = m_dir.Path("missing.json").u8string();
    const Outcome each = Velmora({"check", strError, strMissing, strWarning});
    EXPECT_EQ(each.status, 2);
    EXPECT_EQ(each.err, "velmora: " + strMissing + ": no such file\n");
    EXPECT_EQ(each.out, Velmora({"check", strError}).out + Velmora({"check", strWarning}).out);
    const Outcome json = Velmora({"check", strWarning, strError, "--format", "json"});
    const rapidjson::Document document = Parse(json.out);
    ASSERT_TRUE(document.IsArray());
    ASSERT_EQ(document.Size(), 3u);
    EXPECT_EQ(Text(document[0]["file"]), strWarning);
    EXPECT_EQ(Text(document[1]["file"]), strError);
    EXPECT_EQ(Text(document[2]["rule"]), "override-key-unknown");
    // -o writes the same report through the tool's output file, and nothing to stdout.
    const std::string strReport = m_dir.Path("report.sarif").u8string();
    const Outcome written =
        Velmora({"check", strWarning, strError, "--format", "sarif", "-o", strReport});
    EXPECT_EQ(written.status, 1);
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(m_dir.ReadFile("report.sarif"),
              Velmora({"check", strWarning, strError, "--format", "sarif"}).out);
}

// What --disable and --severity leave out is left out of every format and counted in the
// summary; an unknown rule is bad usage that names the rule it looks like.
TEST_F(CheckReport, DisableAndSeverityHideFindings) {
    const std::string strPath = File("s.json", kErrorAndWarning);
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> rules;  // those reported
        std::size_t hidden;
    } kCases[] = {
        {{}, {"start-address-missing", "override-key-unknown"}, 0},
        {{"--severity", "note"}, {"start-address-missing", "override-key-unknown"}, 0},
        {{"--severity", "warning"}, {"start-address-missing", "override-key-unknown"}, 0},
        {{"--severity", "error"}, {"start-address-missing"}, 1},
        {{"--disable", "override-key-unknown"}, {"start-address-missing"}, 1},
        {{"--disable", "override-key-unknown,start-address-missing"}, {}, 2},
        {{"--disable", "override-key-unknown", "--disable", "start-address-missing"}, {}, 2},
        {{"--disable", "start-address-missing", "--severity", "error"}, {}, 2},
    };
    for (const auto& item : kCases) {
        SCOPED_TRACE(testing::PrintToString(item.options));
        std::vector<std::string> arguments = {"check", strPath, "--format", "json"};
        arguments.insert(arguments.end(), item.options.begin(), item.options.end());
        const rapidjson::Document json = Parse(Velmora(arguments).out);
        std::vector<std::string> rules;
        for (const auto& finding : json.GetArray()) {
            rules.push_back(Text(finding["rule"]));
        }
        EXPECT_EQ(rules, item.rules);
        arguments[3] = "sarif";
        const rapidjson::Document sarif = Parse(Velmora(arguments).out);
        EXPECT_EQ(sarif["runs"][0]["results"].Size(), item.rules.size());
        arguments[3] = "text";
        const std::string strText = Velmora(arguments).out;
        const std::string strHidden = std::to_string(item.hidden) +
                                      (item.hidden == 1 ? " finding" : " findings") +
                                      " hidden by --disable/--severity\n";
        EXPECT_EQ(strText.find(strHidden) != std::string::npos, item.hidden > 0) << strText;
    }
    const Outcome unknown = Velmora({"check", strPath, "--disable", "override-key-unknown,Domain"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "velmora: check: --disable: no rule is called \"Domain\"\n");
    const Outcome lookalike = Velmora({"check", strPath, "--disable", "start-adress-missing"});
    EXPECT_EQ(lookalike.err,
              "velmora: check: --disable: no rule is called \"start-adress-missing\" (did you "
              "mean \"start-address-missing\"?)\n");
    EXPECT_EQ(lookalike.out, "");
}

// An input that cannot be read still gives a whole log: a notification, and the run marked
// unsuccessful.
TEST_F(CheckReport, SarifTellsAnUnreadableFileAsANotification) {
    const std::string strWarning = File("warning.json", kOneWarning);
    const std::string strMissing = m_dir.Path("missing.json").u8string();
    const Outcome outcome = Velmora({"check", strMissing, strWarning, "--format", "sarif"});
    EXPECT_EQ(outcome.status, 2);
    const rapidjson::Document log = Parse(outcome.out);
    const rapidjson::Value& run = log["runs"][0];
    EXPECT_EQ(run["results"].Size(), 1u);
    const rapidjson::Value& invocation = run["invocations"][0];
    EXPECT_FALSE(invocation["executionSuccessful"].GetBool());
    ASSERT_EQ(invocation["toolExecutionNotifications"].Size(), 1u);
    const rapidjson::Value& notification = invocation["toolExecutionNotifications"][0];
    EXPECT_EQ(Text(notification["level"]), "error");
    EXPECT_EQ(Text(notification["message"]["text"]), strMissing + ": no such file");
    const rapidjson::Document clean =
        Parse(Velmora({"check", strWarning, "--format", "sarif"}).out);
    const rapidjson::Value& cleanInvocation = clean["runs"][0]["invocations"][0];
    EXPECT_TRUE(cleanInvocation["executionSuccessful"].GetBool());
    EXPECT_FALSE(cleanInvocation.HasMember("toolExecutionNotifications"));
}

// --base makes each location relative to the repository root, which the log names once.
TEST_F(CheckReport, SarifLocationsAreRelativeToTheBase) {
    const std::string strPath = File(
        "repo/config/Gr\xC3\xBC\xC3\x9F"
        "e 1.json",
        kOneWarning);
    const std::string strOutside = File("outside.json", kOneWarning);
    const Outcome outcome = Velmora({"check", strPath, strOutside, "--format", "sarif", "--base",
                                     m_dir.Path("repo").u8string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const rapidjson::Document log = Parse(outcome.out);
    const rapidjson::Value& run = log["runs"][0];
    const std::string strBase = Text(run["originalUriBaseIds"][tool::kSarifBaseId]["uri"]);
    EXPECT_EQ(strBase.rfind("file:///", 0), 0u) << strBase;
    EXPECT_EQ(strBase.back(), '/') << strBase;
    const std::string strRepo = "/repo/";
    EXPECT_EQ(strBase.substr(strBase.size() - strRepo.size()), strRepo) << strBase;
    ASSERT_EQ(run["results"].Size(), 2u);
    const rapidjson::Value& inside =
        run["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"];
    EXPECT_EQ(Text(inside["uri"]), "config/Gr%C3%BC%C3%9Fe%201.json");
    EXPECT_EQ(Text(inside["uriBaseId"]), tool::kSarifBaseId);
    // A file outside the base keeps a reference of its own.
    const rapidjson::Value& outside =
        run["results"][1]["locations"][0]["physicalLocation"]["artifactLocation"];
    EXPECT_FALSE(outside.HasMember("uriBaseId"));
    EXPECT_EQ(Velmora({"check", strPath, "--base", m_dir.Path("nowhere").u8string()}).status, 2);
}

std::vector<std::string> Fingerprints(const std::string& log) {
    const rapidjson::Document document = Parse(log);
    std::vector<std::string> fingerprints;
    for (const auto& result : document["runs"][0]["results"].GetArray()) {
        fingerprints.push_back(Text(result["partialFingerprints"]["velmoraFindingHash/v1"]));
    }
    return fingerprints;
}

// A finding keeps its fingerprint while lines come and go above it; findings of one rule on
// lines of the same text still differ.
TEST_F(CheckReport, SarifFingerprintsFollowAFindingAcrossCommits) {
    // The two overrides stand on lines of the same text.
    const std::string strBefore = R"({"Domain": "https://a.example.com",
 "ProdutctIds": {"English": 1}, "HomeForShow": {},
 "Agent": {"Base": [
  {"key": "Support", "address": "https://a.example.com/help"}],
 "English": [
  {"key": "Support", "address": "https://a.example.com/help"}]}})";
    const std::string strAfter = R"({"Domain": "https://a.example.com",


 "ProdutctIds": {"English": 1, "German": 2}, "HomeForShow": {},
 "Agent": {"Base": [
  {"key": "Support", "address": "https://a.example.com/help"}],
 "English": [
  {"key": "Support", "address": "https://a.example.com/help"}]}})";
    const std::string strBase = m_dir.Path().u8string();
    const std::string strPath = File("s.json", strBefore);
    const std::vector<std::string> before =
        Fingerprints(Velmora({"check", strPath, "--format", "sarif", "--base", strBase}).out);
    File("s.json", strAfter);
    const std::vector<std::string> after =
        Fingerprints(Velmora({"check", strPath, "--format", "sarif", "--base", strBase}).out);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(after, before);
    EXPECT_NE(before[0], before[1]);
    // Another file is another finding.
    const std::string strOther = File("t.json", strBefore);
    const std::vector<std::string> other =
        Fingerprints(Velmora({"check", strOther, "--format", "sarif", "--base", strBase}).out);
    EXPECT_NE(other[0], before[0]);
}

// Each rule carries its Pascal-case name and the address of its own section of the rules page,
// which is the tool's documentation; no placeholder address.
TEST_F(CheckReport, SarifRulesLinkTheirPages) {
    const rapidjson::Document log =
        Parse(Velmora({"check", File("s.json", kOneWarning), "--format", "sarif"}).out);
    const rapidjson::Value& driver = log["runs"][0]["tool"]["driver"];
    const std::string strInformation = Text(driver["informationUri"]);
    EXPECT_EQ(strInformation.find("example.com"), std::string::npos) << strInformation;
    std::set<std::string> names;
    for (const auto& rule : driver["rules"].GetArray()) {
        const std::string strId = Text(rule["id"]);
        EXPECT_EQ(Text(rule["helpUri"]), strInformation + "#" + strId);
        const std::string strName = Text(rule["name"]);
        EXPECT_TRUE(names.insert(strName).second) << strName;
        ASSERT_FALSE(strName.empty());
        EXPECT_TRUE(strName[0] >= 'A' && strName[0] <= 'Z') << strName;
        EXPECT_EQ(strName.find('-'), std::string::npos) << strName;
    }
    EXPECT_TRUE(names.count("ByteOrderMark") > 0);
    EXPECT_TRUE(names.count("CtrlzByte") > 0);
}

// The help names every option of check, the exit statuses and the rules page; the README
// shows each option.
TEST_F(CheckReport, TheHelpAndTheReadmeTellEveryOption) {
    const Outcome help = Velmora({"check", "--help"});
    EXPECT_EQ(help.status, 0);
    std::ifstream in(std::string(VELMORA_EXAMPLES_DIR) + "/../README.md", std::ios::binary);
    const std::string strReadme((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    ASSERT_FALSE(strReadme.empty());
    const struct {
        const char* help;    // as the help lists it
        const char* readme;  // as the README shows it
    } kOptions[] = {
        {"--format", "--format"},
        {"-o,--output", "`-o FILE`"},
        {"--color", "--color"},
        {"--disable", "--disable"},
        {"--severity", "--severity"},
        {"--max-warnings", "--max-warnings"},
        {"--warnings-as-errors", "--warnings-as-errors"},
        {"--base", "--base"},
        {"--fix", "--fix"},
    };
    for (const auto& option : kOptions) {
        EXPECT_NE(help.out.find(std::string("  ") + option.help + " "), std::string::npos)
            << option.help;
        EXPECT_NE(strReadme.find(option.readme), std::string::npos) << option.readme;
    }
    const rapidjson::Document log = Parse(Velmora({"check", kExample, "--format", "sarif"}).out);
    const std::string strRulesPage = Text(log["runs"][0]["tool"]["driver"]["informationUri"]);
    for (const std::string& text :
         {std::string("Exit status: 0"), std::string("1 with errors"), std::string("2 for bad"),
          std::string("NO_COLOR"), strRulesPage}) {
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    }
    // An option's value never swallows the file after it.
    const Outcome disabled = Velmora({"check", "--disable", "json-syntax", kExample});
    EXPECT_EQ(disabled.status, 0) << disabled.err;
    EXPECT_EQ(disabled.out, kExample + ": no findings\n");
}

}  // namespace

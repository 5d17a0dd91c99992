// velmora check --fix: each mechanical slip mended to the text its author meant, which the
// library then loads; a second run changes nothing; what no fix mends stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "check.h"
#include "commands.h"
#include "fixes.h"
#include "loadedfile.h"
#include "runtool.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using tool::CheckFile;
using tool::DocumentKind;
using tool::EncryptedConfig;
using tool::Finding;
using tool::LoadedFile;
using tool::LoadFile;
using tooltest::Outcome;
using tooltest::Velmora;

const std::string kBom = "\xEF\xBB\xBF";

// A sound settings document; each case writes it with slips in.
const std::string kSound =
    "{\n"
    "  \"Domain\": \"https://www.example.com\",\n"
    "  \"ProdutctIds\": {\"English\": 1001, \"German\": 1002},\n"
    "  \"HomeForShow\": {\"Base\": \"https://www.example.com/start\"},\n"
    "  \"Customs\": [{\"key\": \"Shop\", \"Parameter\": \"a=shop\"}],\n"
    "  \"Agent\": {\"German\": [{\"key\": \"Buy\", \"address\": \"Disable\"}]}\n"
    "}\n";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t pos = text.find(from);
    EXPECT_NE(pos, std::string::npos) << from;
    return pos == std::string::npos ? text : text.replace(pos, from.size(), to);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

class CheckFix : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& content) {
        m_files.WriteFile(name, content);
        return m_files.Path(name).u8string();
    }
    testsupport::TempDir m_files;
};

struct SlipCase {
    const char* name;
    std::string written;             // the document with its slips
    std::vector<const char*> rules;  // one for each mend, in the order of the lines printed
};

std::vector<SlipCase> SlipCases() {
    return {
        {"byte-order mark", kBom + kSound, {"byte-order-mark"}},
        {"trailing commas",
         Replaced(Replaced(kSound, "1002}", "1002,}"), "\"a=shop\"}]", "\"a=shop\"},]"),
         {"json-syntax", "json-syntax"}},
        {"member letter case",
         Replaced(Replaced(kSound, "\"Domain\"", "\"domain\""), "\"Customs\"", "\"CUSTOMS\""),
         {"member-name-lookalike", "member-name-lookalike"}},
        {"entry member letter case",
         Replaced(kSound, "\"Parameter\"", "\"parameter\""),
         {"entry-member-missing"}},
        {"Disabled", Replaced(kSound, "\"Disable\"", "\"Disabled\""), {"switch-off-misspelled"}},
        {"DISABLED", Replaced(kSound, "\"Disable\"", "\"DISABLED\""), {"switch-off-misspelled"}},
        {"Disable and a blank",
         Replaced(kSound, "\"Disable\"", "\"Disable \""),
         {"switch-off-misspelled"}},
        {"every slip at once",
         kBom + Replaced(Replaced(Replaced(kSound, "\"Disable\"", "\"disable\""), "\"HomeForShow\"",
                                  "\"homeForShow\""),
                         "1002}", "1002,}"),
         {"byte-order-mark", "json-syntax", "member-name-lookalike", "switch-off-misspelled"}},
    };
}

// What mending one slip a round makes of a text: each round checks the whole text anew and
// mends the fixes it finds, as --fix did before its rounds of trailing commas were joined.
tool::FixedFile MendedRoundByRound(const std::string& original) {
    std::string text = original;
    tool::FixedFile fixed{std::string(), {}, false};
    for (;;) {
        const std::vector<Finding> findings = CheckFile(text).findings;
        std::vector<const Finding*> outer;
        std::vector<const Finding*> inner;
        for (const Finding& finding : findings) {
            if (finding.fix) {
                (finding.source.inPayload ? inner : outer).push_back(&finding);
            }
        }
        std::vector<const Finding*> applied;
        if (inner.empty()) {
            applied = tool::ApplyFixes(outer, &text);
        } else {
            std::string strSettings = LoadFile(text).report.settings;
            applied = tool::ApplyFixes(inner, &strSettings);
            text = EncryptedConfig(strSettings);
        }
        if (applied.empty()) {
            break;
        }
        for (const Finding* finding : applied) {
            fixed.mended.push_back(*finding);
        }
    }
    for (const Finding& finding : CheckFile(text).findings) {
        if (std::string(finding.rule) == "json-syntax") {
            return {original, {}, true};
        }
    }
    fixed.content = text;
    return fixed;
}

// Commas before closing brackets in every place: after each kind of value, several on a line
// (each moves the columns of those after it), in a line longer than an excerpt shows, after
// text that is not ASCII, with CR LF line ends, behind a byte-order mark, and where a comma is
// no slip after a value (an empty array, after a member name, after another comma), which the
// rounds meet in turn; a syntax error no fix mends leaves the document as it is. Each also as
// the settings of a configuration file, which every round decrypts and encrypts again.
TEST_F(CheckFix, MendsManyTrailingCommasAsRoundAfterRoundWould) {
    const std::string strLong(300, 'w');
    const std::vector<std::string> documents = {
        "{\"Domain\": \"https://www.example.com\", \"ProdutctIds\": {\"English\": 1,},\n"
        " \"HomeForShow\": {\"Base\": \"a,}\", \"German\": \"\u00e9\\\",]\",},\n"
        " \"Customs\": [{\"key\": \"K1\", \"Parameter\": \"" +
            strLong +
            "\",}, {\"key\": \"K2\", \"Parameter\": \"p\",},],\n"
            " \"X\": [1, true, null, [], {}, [2,], {\"a\": [3,],},\n],\n"
            " \"Y\": [\"é\", \"ü\",],}\n",
        kBom +
            "{\r\n  \"Domain\": \"https://www.example.com\",\r\n  \"X\": [1,\r\n  ],\r\n"
            "  \"Y\": {\"a\": 1,\r\n},\r\n}\r\n",
        "{\"Domain\": \"https://www.example.com\", \"X\": [1,], \"Y\": [,], \"Z\": [2,]}\n",
        "{\"Domain\": \"https://www.example.com\", \"X\": [1,], \"Y\": {\"a\" ,}, \"Z\": [2,]}\n",
        "{\"Domain\": \"https://www.example.com\", \"X\": [" + strLong +
            "1,], \"Y\": [1,,], \"Z\": [2,]}\n",
    };
    std::vector<std::string> files = documents;
    for (const std::string& document : documents) {
        files.push_back(EncryptedConfig(document));
    }
    for (const std::string& document : files) {
        SCOPED_TRACE(document);
        const tool::FixedFile expected = MendedRoundByRound(document);
        const tool::FixedFile fixed = tool::FixFile(document, [](const Finding&) { return true; });
        EXPECT_EQ(fixed.syntaxLeft, expected.syntaxLeft);
        EXPECT_EQ(fixed.content, expected.content);
        ASSERT_EQ(fixed.mended.size(), expected.mended.size());
        for (std::size_t i = 0; i < fixed.mended.size(); ++i) {
            const Finding& finding = fixed.mended[i];
            const Finding& round = expected.mended[i];
            SCOPED_TRACE(round.message);
            EXPECT_EQ(finding.line, round.line);
            EXPECT_EQ(finding.column, round.column);
            EXPECT_STREQ(finding.rule, round.rule);
            EXPECT_EQ(finding.severity, round.severity);
            EXPECT_EQ(finding.message, round.message);
            EXPECT_EQ(finding.source.text, round.source.text);
            EXPECT_EQ(finding.source.caret, round.source.caret);
            EXPECT_EQ(finding.source.cutBefore, round.source.cutBefore);
            EXPECT_EQ(finding.source.cutAfter, round.source.cutAfter);
            EXPECT_EQ(finding.source.inPayload, round.source.inPayload);
            EXPECT_EQ(finding.fix->offset, round.fix->offset);
            EXPECT_EQ(finding.fix->description, round.fix->description);
        }
    }
}

TEST_F(CheckFix, MendsEachSlipToTheSoundDocument) {
    for (const SlipCase& slip : SlipCases()) {
        SCOPED_TRACE(slip.name);
        const std::string strPath = Write("settings.json", slip.written);
        const Outcome fixed = Velmora({"check", "--fix", "--color", "never", strPath});
        EXPECT_EQ(fixed.status, 0) << fixed.out << fixed.err;
        EXPECT_EQ(ReadFile(strPath), kSound);
        EXPECT_TRUE(LoadFile(ReadFile(strPath)).report.Stored());
        EXPECT_EQ(CountOf(fixed.out, ": fixed: "), slip.rules.size()) << fixed.out;
        std::size_t at = 0;
        for (const char* rule : slip.rules) {
            at = fixed.out.find(std::string("[") + rule + "]\n", at);
            EXPECT_NE(at, std::string::npos) << rule << " in " << fixed.out;
        }
        EXPECT_NE(fixed.out.find(strPath + ": no findings"), std::string::npos) << fixed.out;
        const Outcome again = Velmora({"check", "--fix", "--color", "never", strPath});
        EXPECT_EQ(again.out, strPath + ": no findings\n");
        EXPECT_EQ(ReadFile(strPath), kSound);
    }
}

TEST_F(CheckFix, MendsTheSettingsInsideAnEncryptedFile) {
    const std::string strSlips =
        Replaced(Replaced(kSound, "\"Disable\"", "\"DISABLE\""), "1002}", "1002,}");
    const std::string strPath = Write("QNConfig.json", kBom + EncryptedConfig(kBom + strSlips));
    const Outcome fixed = Velmora({"check", "--fix", "--color", "never", strPath});
    EXPECT_EQ(fixed.status, 0) << fixed.out << fixed.err;
    // The outer mark and the settings' mark, comma and word.
    EXPECT_EQ(CountOf(fixed.out, ": fixed: "), 4u) << fixed.out;
    EXPECT_EQ(CountOf(fixed.out, ": fixed: in the settings at "), 3u) << fixed.out;
    const std::string strWritten = ReadFile(strPath);
    EXPECT_EQ(strWritten, EncryptedConfig(kSound));
    const LoadedFile file = LoadFile(strWritten);
    EXPECT_EQ(file.kind, DocumentKind::ConfigFile);
    EXPECT_TRUE(file.report.Stored());
    EXPECT_EQ(file.report.settings, kSound);
    const Outcome again = Velmora({"check", "--fix", strPath});
    EXPECT_EQ(CountOf(again.out, ": fixed: "), 0u) << again.out;
    EXPECT_EQ(ReadFile(strPath), strWritten);
}

// The settings' slip is written with an escape, which no fix touches: the outer mark still goes.
TEST_F(CheckFix, MendsTheOuterTextWhenTheSettingsKeepTheirSlip) {
    const std::string strConfig =
        EncryptedConfig(Replaced(kSound, "\"Disable\"", "\"\\u0044ISABLE\""));
    const std::string strPath = Write("QNConfig.json", kBom + strConfig);
    const Outcome fixed = Velmora({"check", "--fix", "--color", "never", strPath});
    EXPECT_EQ(fixed.status, 1) << fixed.out << fixed.err;
    EXPECT_EQ(CountOf(fixed.out, ": fixed: removed the byte-order mark [byte-order-mark]"), 1u)
        << fixed.out;
    EXPECT_EQ(CountOf(fixed.out, "[switch-off-misspelled]"), 1u) << fixed.out;
    EXPECT_EQ(ReadFile(strPath), strConfig);
}

TEST_F(CheckFix, LeavesWhatNoFixMends) {
    struct Kept {
        const char* name;
        std::string written;
        bool syntax;  // the file is said to be left as it is
    };
    const std::vector<Kept> cases = {
        {"a missing comma behind fixable slips",
         kBom + Replaced(Replaced(kSound, "1002}", "1002,}"), "\"Agent\"", "\"Agent\" {"), true},
        {"a single-quoted string", Replaced(kSound, "\"Base\"", "'Base'"), true},
        {"a name written with an escape", Replaced(kSound, "\"Domain\"", "\"\\u0064omain\""),
         false},
        {"a word written with an escape", Replaced(kSound, "\"Disable\"", "\"\\u0044isabled\""),
         false},
        {"a name unlike in more than letter case",
         Replaced(kSound, "\"ProdutctIds\"", "\"ProductIds\""), false},
    };
    for (const Kept& kept : cases) {
        SCOPED_TRACE(kept.name);
        const std::string strPath = Write("settings.json", kept.written);
        const Outcome plain = Velmora({"check", "--color", "never", strPath});
        const Outcome fixed = Velmora({"check", "--fix", "--color", "never", strPath});
        EXPECT_EQ(ReadFile(strPath), kept.written);
        EXPECT_EQ(fixed.out, plain.out);
        EXPECT_EQ(fixed.status, plain.status);
        EXPECT_EQ(fixed.err.find("left as it is") != std::string::npos, kept.syntax) << fixed.err;
    }
}

TEST_F(CheckFix, TheExitStatusTellsWhatRemains) {
    // A product id that is no integer stays an error after the name is mended.
    const std::string strPath =
        Write("settings.json",
              Replaced(Replaced(kSound, "\"Domain\"", "\"domain\""), "1002}", "1002.5}"));
    EXPECT_EQ(Velmora({"check", "--fix", strPath}).status, 1);
    const std::string strMended =
        Write("mended.json", Replaced(kSound, "\"HomeForShow\"", "\"homeforshow\""));
    const Outcome json = Velmora({"check", "--fix", "--format", "json", strMended});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out, "[]\n");
    EXPECT_NE(json.err.find(": fixed: "), std::string::npos) << json.err;
    EXPECT_EQ(ReadFile(strMended), kSound);
}

TEST_F(CheckFix, DisabledRulesAreNotMended) {
    const std::string strWritten = Replaced(kSound, "\"Disable\"", "\"Disabled\"");
    const std::string strPath = Write("settings.json", strWritten);
    const Outcome fixed =
        Velmora({"check", "--fix", "--disable", "switch-off-misspelled", strPath});
    EXPECT_EQ(ReadFile(strPath), strWritten);
    EXPECT_EQ(CountOf(fixed.out, ": fixed: "), 0u) << fixed.out;
}

TEST_F(CheckFix, RefusesStandardInput) {
    const Outcome outcome = Velmora({"check", "--fix", "-"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("standard input"), std::string::npos) << outcome.err;
}

TEST_F(CheckFix, HelpNamesFix) {
    EXPECT_NE(Velmora({"check", "--help"}).out.find("--fix"), std::string::npos);
}

// Every fixture that shows a slip: once mended, check finds none of the slips that have a fix.
TEST_F(CheckFix, MendedFixturesPassWithoutTheMendedFindings) {
    for (const char* name : {"bom.json", "config_bom.json", "config_misspelled.json",
                             "disable_case.json", "lookalike_member.json", "syntax.json"}) {
        SCOPED_TRACE(name);
        const std::string strPath = Write(name, ReadFile(fs::path(VELMORA_TOOL_FIXTURES) / name));
        const Outcome fixed = Velmora({"check", "--fix", strPath});
        EXPECT_GT(CountOf(fixed.out, ": fixed: "), 0u) << fixed.out;
        const std::string strMended = ReadFile(strPath);
        for (const Finding& finding : CheckFile(strMended).findings) {
            EXPECT_FALSE(finding.fix) << finding.rule << ": " << finding.message;
        }
        const Outcome again = Velmora({"check", "--fix", strPath});
        EXPECT_EQ(CountOf(again.out, ": fixed: "), 0u) << again.out;
        EXPECT_EQ(ReadFile(strPath), strMended);
    }
}

}  // namespace

// The checker finds each trap in a fixture of its own, at the right position, in LF and in
// CR LF files alike, and stays silent on the bundled example.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "check.h"
#include "crypto/payloadcipher.h"

namespace {

using tool::Finding;
using tool::Severity;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Fixture(const std::string& name) {
    return ReadFile(std::string(VELMORA_TOOL_FIXTURES) + "/" + name);
}

std::string WithCrLf(const std::string& text) {
    std::string strResult;
    for (const char ch : text) {
        if (ch == '\n') {
            strResult += '\r';
        }
        strResult += ch;
    }
    return strResult;
}

struct Expected {
    int line;
    int column;
    Severity severity;
    const char* excerpt;  // a part of the message
};

struct FixtureCase {
    const char* file;
    tool::DocumentKind kind;
    std::vector<Expected> findings;
};

constexpr auto E = Severity::Error;
constexpr auto W = Severity::Warning;
constexpr auto kSettings = tool::DocumentKind::Settings;
constexpr auto kConfig = tool::DocumentKind::ConfigFile;

const std::vector<FixtureCase>& Cases() {
    static const std::vector<FixtureCase> cases = {
        {"syntax.json", kSettings, {{3, 35, E, "JSON syntax: Missing a name for object member"}}},
        {"bom.json", kSettings, {{1, 1, E, "byte-order mark"}}},
        {"no_domain.json", kSettings, {{1, 1, E, "no \"Domain\": the library stores none"}}},
        {"lookalike_member.json",
         kSettings,
         {{1, 1, E, "no \"ProdutctIds\": no language has a product id"},
          {3, 3, W, "ignores the member \"ProductIds\"; it reads \"ProdutctIds\""},
          {5, 3, W, "ignores the member \"customs\"; it reads \"Customs\""}}},
        {"required_members.json",
         kSettings,
         {{1, 1, E, "no \"ProdutctIds\""},
          {3, 18, E, "\"HomeForShow\" is not an object"},
          {4, 14, E, "\"Customs\" is not an array"},
          {5, 12, E, "\"Agent\" is not an object"}}},
        {"agent_key.json",
         kSettings,
         {{8, 15, W, "has the key \"Support\""}, {9, 15, W, "the library spells it \"Forum\""}}},
        {"language_names.json",
         kSettings,
         {{3, 36, W,
           "\"english\" for no LCID: the library never uses these settings (names are "
           "matched exactly: Windows spells it \"English\")"},
          {3, 53, W, "\"Deutsch\" for no LCID"},
          {3, 70, W, "\"Base\" is no fallback among the product ids"},
          {4, 19, W,
           "\"base\" for no LCID: the library never uses these settings (only \"Base\""}}},
        {"product_ids.json",
         kSettings,
         {{3, 30, W, "product id 0 means none: SetLanguage refuses \"English\""},
          {3, 43, E, "\"German\" is not a 32-bit integer: the library ignores it"},
          {3, 65, E, "\"French\" is not a 32-bit integer"},
          {3, 81, E, "\"Italian\" is not a 32-bit integer"}}},
        {"single_product_id.json", kSettings, {{3, 18, W, "product id 0 means none"}}},
        {"disable_case.json",
         kSettings,
         {{7, 33, E, "the library hands \"disable\" to the shell as an address"},
          {8, 34, E, "the library hands \"DISABLE\" to the shell"}}},
        {"repeated.json",
         kSettings,
         {{3, 3, W, "repeated member \"Domain\": the library uses the first one, at 2:3"},
          {4, 19, W,
           "repeated language \"English\", again at 4:36: the library uses product id 1002"},
          {6, 15, W,
           "repeated custom link \"Forum\", again at 6:57: the library uses the parameter "
           "\"a=board\""},
          {8, 14, W,
           "repeated override \"German_Buy\", again at 9:16: the library keeps the "
           "override \"https://store.example.com/de\""},
          {8, 22, W, "has the key \"German_Buy\""}}},
        {"nul_cut.json",
         kSettings,
         {{2, 13, W,
           "\\u0000 cuts this \"Domain\": the library uses only "
           "\"https://www.example.com\""},
          {5, 23, W, "\\u0000 cuts this \"key\": the library uses only \"Fo\""}}},
        {"entries_lacking.json",
         kSettings,
         {{5, 15, E, "lacks \"Parameter\": the library skips it (\"parameter\" is not"},
          {5, 57, E, "this custom link is not an object"},
          {5, 73, E, "\"key\" of this custom link is not a string"},
          {7, 14, E, "this override lacks \"address\""},
          {7, 30, E, "this override lacks \"key\""},
          {8, 15, E, "the overrides of \"German\" are not an array"}}},
        {"unsafe_address.json",
         kSettings,
         {{2, 13, E, "\"Domain\", the start of every composed address, is not an http or https"},
          {7, 33, E, "is not an http or https address: the shell would open a local file"},
          {8, 34, E, "is not an http or https address"},
          {9, 35, E, "holds spaces, quotation marks or control characters"},
          {10, 37, E, "holds spaces, quotation marks or control characters"},
          {11, 37, E, "holds spaces, quotation marks or control characters"},
          {12, 40, E, "holds spaces, quotation marks or control characters"}}},
        {"domain_slash.json", kSettings, {{2, 13, W, "ends with a slash"}}},
        {"unselectable.json",
         kSettings,
         {{4, 60, W, "SetLanguage refuses \"French\", which has no product id: no host selects it"},
          {6, 13, W, "SetLanguage refuses \"Italian\""}}},
        {"config_inner_finding.json",
         kConfig,
         {{1, 13, W, "in the settings at 5:30: no built-in page and no custom link"}}},
        {"config_lines.json", kConfig, {{2, 14, W, "in the settings at 5:30"}}},
        {"config_bom.json",
         kConfig,
         {{1, 1, E, "byte-order mark: the library cannot parse"}, {1, 14, W, "in the settings"}}},
        {"config_wrong_key.json",
         kConfig,
         {{2, 14, E, "does not decrypt with this build's key and IV"}}},
        {"config_split_group.json",
         kConfig,
         {{2, 14, E, "a line break or blank at payload character 75 falls inside a group of four"},
          {2, 14, E, "does not decrypt: its 222 bytes are no whole number of 16-byte"}}},
        {"config_damaged_base64.json",
         kConfig,
         {{2, 14, E, "damaged Base64"}, {2, 14, E, "in the settings at 2:23: JSON syntax"}}},
        {"config_cut_payload.json", kConfig, {{2, 14, E, "does not decrypt: its 219 bytes"}}},
        {"config_empty_payload.json", kConfig, {{1, 13, E, "the payload is empty"}}},
        {"config_not_string.json", kConfig, {{3, 14, E, "\"Velmora\" is not a string"}}},
        {"config_misspelled.json",
         kConfig,
         {{2, 3, E, "reads only the member \"Velmora\", spelled exactly so"}}},
        {"config_repeated.json",
         kConfig,
         {{2, 14, W, "in the settings"},
          {3, 3, W, "repeated member \"Velmora\": the library uses the first one, at 2:3"}}},
    };
    return cases;
}

void ExpectFindings(const std::vector<Finding>& findings, const std::vector<Expected>& expected) {
    ASSERT_EQ(findings.size(), expected.size()) << tool::FormatFindings("file", findings);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(findings[i].message);
        EXPECT_EQ(findings[i].line, expected[i].line);
        EXPECT_EQ(findings[i].column, expected[i].column);
        EXPECT_EQ(findings[i].severity, expected[i].severity);
        EXPECT_NE(findings[i].message.find(expected[i].excerpt), std::string::npos);
    }
}

TEST(Check, FindsEachTrapAtItsPosition) {
    for (const FixtureCase& fixture : Cases()) {
        SCOPED_TRACE(fixture.file);
        const tool::CheckResult result = tool::CheckFile(Fixture(fixture.file));
        EXPECT_EQ(result.kind, fixture.kind);
        ExpectFindings(result.findings, fixture.findings);
    }
}

TEST(Check, PositionsHoldForCrLfLineEnds) {
    for (const FixtureCase& fixture : Cases()) {
        SCOPED_TRACE(fixture.file);
        const tool::CheckResult result = tool::CheckFile(WithCrLf(Fixture(fixture.file)));
        EXPECT_EQ(result.kind, fixture.kind);
        ExpectFindings(result.findings, fixture.findings);
    }
}

TEST(Check, StaysSilentOnTheBundledExample) {
    const std::string strSettings = ReadFile(std::string(VELMORA_EXAMPLES_DIR) + "/settings.json");
    EXPECT_TRUE(tool::CheckFile(strSettings).findings.empty());
    const std::string strConfig = "{\"Velmora\": \"" + EncryptText(strSettings) + "\"}\n";
    const tool::CheckResult result = tool::CheckFile(strConfig);
    EXPECT_EQ(result.kind, kConfig);
    EXPECT_TRUE(result.findings.empty()) << tool::FormatFindings("QNConfig.json", result.findings);
}

// Bytes that end what the library reads: a NUL in the decrypted settings, a Ctrl-Z in the file.
TEST(Check, TellsWhereTheLibraryStopsReading) {
    const std::string strSettings = ReadFile(std::string(VELMORA_EXAMPLES_DIR) + "/settings.json");
    const std::string strNul =
        "{\"Velmora\": \"" + EncryptText(strSettings + std::string("\0{\"x\": 1}", 10)) + "\"}";
    const std::vector<Finding> nulFindings = tool::CheckFile(strNul).findings;
    ASSERT_EQ(nulFindings.size(), 1u) << tool::FormatFindings("f", nulFindings);
    EXPECT_NE(nulFindings[0].message.find("a NUL byte: the library reads the settings only up to "
                                          "here"),
              std::string::npos);

    const std::string strCtrlZ =
        "{\"Velmora\": \"" + EncryptText(strSettings) + "\"}\n\x1A{\"Velmora\": 5}";
    const std::vector<Finding> ctrlZFindings = tool::CheckFile(strCtrlZ).findings;
    ASSERT_EQ(ctrlZFindings.size(), 1u) << tool::FormatFindings("f", ctrlZFindings);
    EXPECT_EQ(ctrlZFindings[0].line, 2);
    EXPECT_EQ(ctrlZFindings[0].column, 1);
    EXPECT_NE(ctrlZFindings[0].message.find("Ctrl-Z"), std::string::npos);
}

TEST(Check, BadInputGivesAFindingNotACrash) {
    const std::string texts[] = {
        "",
        "   ",
        "[]",
        "\"Velmora\"",
        "{\"Velmora\": \"\\u0000\"}",
        std::string(100000, '['),
        std::string(50000, '[') + std::string(50000, ']'),
        "{\"Domain\": \"https://a.example.com\", \"ProdutctIds\": {\"English\": 1}, "
        "\"HomeForShow\": {}, \"Agent\": {\"Base\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]"
        "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}}",
        std::string("\xff\xfe{\x00}", 5),
    };
    for (const std::string& text : texts) {
        const std::vector<Finding> findings = tool::CheckFile(text).findings;
        EXPECT_TRUE(tool::HasErrors(findings)) << text.substr(0, 40);
    }
}

TEST(Check, SummarisesTheFindings) {
    const std::vector<Finding> findings = {
        {3, 7, Severity::Error, tool::rule::kJsonSyntax, "first"},
        {4, 1, Severity::Warning, tool::rule::kNulByte, "second"}};
    EXPECT_EQ(tool::FormatFindings("f.json", findings),
              "f.json:3:7: error: first\nf.json:4:1: warning: second\n"
              "f.json: 1 error, 1 warning\n");
    EXPECT_EQ(tool::FormatFindings("f.json", {}), "f.json: no findings\n");
}

}  // namespace

// The checker finds each trap in a fixture of its own, at the right position, in LF and in
// CR LF files alike, and stays silent on the bundled example.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "check.h"
#include "crypto/payloadcipher.h"
#include "findingsreport.h"
#include "jsondocument.h"
#include "lcidsearch.h"
#include "public/agentconfig.h"
#include "public/linkresolver.h"
#include "public/settingsformat.h"
#include "public/textconversion.h"
#include "support/workedexample.h"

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
        {"syntax.json",
         kSettings,
         {{3, 34, E, "JSON syntax: a comma before `}`: JSON allows none."}}},
        {"bom.json", kSettings, {{1, 1, E, "byte-order mark"}}},
        // Only the mark: the rest is told as the library reads it without the mark.
        {"bom_selectable.json",
         kSettings,
         {{1, 1, E,
           "byte-order mark (the bytes EF BB BF that some editors put before UTF-8): the "
           "library's JSON reader does not skip it but fails on it (\"Invalid value.\" at the "
           "first byte), so it loads none of these settings"}}},
        {"scheme_less.json",
         kSettings,
         {{2, 13, W,
           "\"Domain\", the start of every composed address, has no scheme: Windows first looks "
           "for a program or document of that name"},
          {7, 33, W, "this override, opened unchanged, has no scheme: Windows first looks"},
          {8, 34, E,
           "has no scheme: Windows and Linux both take it for the name of a file or program"},
          {9, 35, E, "has no scheme: Windows and Linux both take it"},
          {10, 37, E, "has no scheme: Windows and Linux both take it"}}},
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
          // A "Base" key and a language's own stored key share one space.
          {8, 22, W,
           "the key \"German_Buy\" is where it looks for \"German\"'s own \"Buy\" override, so "
           "this override shares its place with that one, and the library keeps the other"}}},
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
         {{2, 13, W, "\"Domain\", the start of every composed address, has no scheme"},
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
         {{1, 1, E, "byte-order mark (the bytes EF BB BF"}, {1, 14, W, "in the settings"}}},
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

// A byte-order mark inside the payload: told once, and the settings behind it are checked as
// the library reads them without it, so the languages they select are no finding.
TEST(Check, TellsAByteOrderMarkInThePayloadOnce) {
    const std::string strSettings = ReadFile(std::string(VELMORA_EXAMPLES_DIR) + "/settings.json");
    const std::string strConfig =
        "{\"Velmora\": \"" + EncryptText("\xEF\xBB\xBF" + strSettings) + "\"}\n";
    const std::vector<Finding> findings = tool::CheckFile(strConfig).findings;
    ASSERT_EQ(findings.size(), 1u) << tool::FormatFindings("f", findings);
    EXPECT_EQ(findings[0].severity, Severity::Error);
    EXPECT_EQ(findings[0].message.find("in the settings at 1:1: a byte-order mark"), 0u)
        << findings[0].message;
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

// Habits of other notations, each told at the character marked ^ (removed before the check),
// where the library's own load stops too.
TEST(Check, TellsJsonSlipsInTheAuthorsWords) {
    struct Case {
        const char* marked;
        const char* excerpt;
    };
    const Case cases[] = {
        {"{\"Domain\": \"https://a.example.com\"^,}", "a comma before `}`: JSON allows none."},
        {"{\"Domain\": [1, 2^,\n ]}", "a comma before `]`: JSON allows none."},
        {"{\"Domain\": \"https://a.example.com\" ^\"ProdutctIds\": 1}",
         "a missing comma: JSON separates members with one."},
        {"{\"Domain\": [1 ^{}]}", "a missing comma: JSON separates elements with one."},
        {"{^'Domain': 1}", "a single-quoted string: JSON strings take double quotes."},
        {"{\"Domain\": ^'https://a.example.com'}", "a single-quoted string"},
        {"{\"Domain\": 1 ^// the address\n}", "a comment (//): JSON has none."},
        {"{^/* the address */ \"Domain\": 1}", "a comment (/* */): JSON has none."},
        {"{\"Domain\": 1}\n^// trailing", "a comment (//): JSON has none."},
        {"{\"Domain\": 1, ^ProdutctIds: 2}",
         "an unquoted member name: JSON names take double quotes."},
        // Not a slip of another notation: RapidJSON's words stay.
        {"{\"Domain\": ^}", "Invalid value."},
    };
    for (const Case& item : cases) {
        std::string strText = item.marked;
        const std::size_t at = strText.find('^');
        strText.erase(at, 1);
        SCOPED_TRACE(strText);
        AgentConfig config = AgentConfig::Empty();
        EXPECT_EQ(config.ReadSettingsWithReport(strText).stop, LoadStop::SettingsSyntax);
        const std::vector<Finding> findings = tool::CheckSettings(strText);
        ASSERT_EQ(findings.size(), 1u) << tool::FormatFindings("f", findings);
        const std::size_t lineStart =
            strText.rfind('\n', at) == std::string::npos ? 0 : strText.rfind('\n', at) + 1;
        EXPECT_EQ(findings[0].line, 1 + std::count(strText.begin(), strText.begin() + at, '\n'));
        EXPECT_EQ(findings[0].column, static_cast<int>(at - lineStart) + 1);
        EXPECT_EQ(findings[0].severity, Severity::Error);
        EXPECT_EQ(findings[0].message.find("JSON syntax: " + std::string(item.excerpt)), 0u)
            << findings[0].message;
    }
}

// Addresses are counted in UTF-16 code units, as the wide shell call takes them: 2,048 pass.
TEST(Check, WarnsOfAddressesOver2048Characters) {
    const std::string kSmiley = "\xF0\x9F\x98\x80";  // two code units
    auto repeat = [](const std::string& piece, std::size_t n) {
        std::string strText;
        for (std::size_t i = 0; i < n; ++i) {
            strText += piece;
        }
        return strText;
    };
    const std::string strPrefix = "https://a.example.com/";  // 22 characters
    struct Case {
        std::string domain;
        std::string address;  // of the one override
        const char* excerpt;  // of the one finding; null for none
    };
    // Composed: the domain, "/go?pid=1001&", the longest built-in parameter ("a=dp"), "&v=".
    const Case cases[] = {
        {"https://a.example.com", strPrefix + std::string(2048 - 22, 'b'), nullptr},
        {"https://a.example.com", strPrefix + std::string(2049 - 22, 'b'),
         "this override, opened unchanged, is 2049 characters long: common shells and browsers "
         "refuse or cut addresses over 2,048 characters"},
        {"https://a.example.com", strPrefix + repeat("\xC3\xA9", 2048 - 22), nullptr},
        {"https://a.example.com", strPrefix + repeat(kSmiley, 1013), nullptr},
        {"https://a.example.com", strPrefix + repeat(kSmiley, 1013) + "b", "is 2049 characters"},
        {strPrefix + std::string(2006, 'd'), "https://a.example.com/buy", nullptr},
        {strPrefix + std::string(2007, 'd'), "https://a.example.com/buy",
         "the longest composed address is 2049 characters long before the host's version: "
         "common shells and browsers refuse or cut addresses over 2,048 characters"},
        {strPrefix + std::string(2049 - 22, 'd'), "https://a.example.com/buy",
         "\"Domain\", the start of every composed address, is 2049 characters long"},
    };
    for (const Case& item : cases) {
        const std::string strText =
            "{\"Domain\": \"" + item.domain +
            "\", \"ProdutctIds\": {\"English\": 1001}, \"HomeForShow\": "
            "{}, \"Agent\": {\"Base\": [{\"key\": \"Buy\", \"address\": \"" +
            item.address + "\"}]}}";
        SCOPED_TRACE(item.address.substr(0, 40));
        const std::vector<Finding> findings = tool::CheckSettings(strText);
        if (item.excerpt == nullptr) {
            EXPECT_TRUE(findings.empty()) << tool::FormatFindings("f", findings);
            continue;
        }
        ASSERT_EQ(findings.size(), 1u) << tool::FormatFindings("f", findings);
        EXPECT_EQ(findings[0].severity, Severity::Warning);
        EXPECT_NE(findings[0].message.find(item.excerpt), std::string::npos) << findings[0].message;
    }
}

// A custom link's parameter lengthens the addresses composed for it.
TEST(Check, CountsCustomParametersInComposedAddresses) {
    for (const std::size_t nParameter : {2048u - 37u, 2049u - 37u}) {
        // "https://a.example.com" + "/go?pid=1001&" + parameter + "&v=" = 37 + parameter.
        const std::string strText =
            "{\"Domain\": \"https://a.example.com\", \"ProdutctIds\": {\"English\": 1001}, "
            "\"HomeForShow\": {}, \"Customs\": [{\"key\": \"Forum\", \"Parameter\": \"" +
            std::string(nParameter, 'p') + "\"}]}";
        const std::vector<Finding> findings = tool::CheckSettings(strText);
        if (nParameter + 37 <= 2048) {
            EXPECT_TRUE(findings.empty()) << tool::FormatFindings("f", findings);
            continue;
        }
        ASSERT_EQ(findings.size(), 1u) << tool::FormatFindings("f", findings);
        EXPECT_NE(findings[0].message.find("the longest composed address is 2049 characters"),
                  std::string::npos)
            << findings[0].message;
    }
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

// preview's and diff's note stops at the first error; its answer is the whole check's, on
// every fixture as it stands, with CRLF line ends and as the payload of a configuration file.
TEST(Check, TheFirstErrorAnswersAsTheWholeCheck) {
    std::vector<std::string> paths = {std::string(VELMORA_EXAMPLES_DIR) + "/settings.json"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VELMORA_TOOL_FIXTURES)) {
        if (entry.is_regular_file()) {
            paths.push_back(entry.path().u8string());
        }
    }
    for (const std::string& path : paths) {
        const std::string strContent = ReadFile(path);
        for (const std::string& content :
             {strContent, WithCrLf(strContent), testsupport::ConfigFile(strContent)}) {
            SCOPED_TRACE(path + ": " + content.substr(0, 40));
            const tool::LoadedFile file = tool::LoadFile(content);
            EXPECT_EQ(tool::HasErrors(content, file),
                      tool::HasErrors(tool::CheckLoaded(content, file).findings));
        }
    }
}

namespace bytes {

// How a control byte is named in a finding, and how JSON writes it inside a string.
struct Named {
    std::string name;
    std::string escape;
};

Named NameOf(unsigned char byte) {
    char szHex[8];
    std::snprintf(szHex, sizeof szHex, "%02X", byte);
    char szEscape[8];
    std::snprintf(szEscape, sizeof szEscape, "\\u%04x", byte);
    switch (byte) {
        case 0x08:
            return {"backspace", "\\b"};
        case 0x09:
            return {"tab", "\\t"};
        case 0x0A:
            return {"line feed", "\\n"};
        case 0x0C:
            return {"form feed", "\\f"};
        case 0x0D:
            return {"carriage return", "\\r"};
        case 0x1A:
            return {"Ctrl-Z byte (0x1A)", szEscape};
        case 0x7F:
            return {"DEL byte (0x7F)", szEscape};
        default:
            return {std::string("control byte 0x") + szHex, szEscape};
    }
}

// The settings with one byte at the place marked ^: inside the domain's string, or between
// two members.
std::string Document(bool inString, const std::string& byte, std::size_t* offset) {
    std::string strText = inString ? "{\"Domain\": \"https://a.test^\", \"ProdutctIds\": "
                                     "{\"English\": 1}, \"HomeForShow\": {}}"
                                   : "{\"Domain\": \"https://a.test\",^ \"ProdutctIds\": "
                                     "{\"English\": 1}, \"HomeForShow\": {}}";
    *offset = strText.find('^');
    return strText.replace(*offset, 1, byte);
}

// The findings of the settings as a plain document and as the payload of a configuration file,
// those of the payload with the prefix that tells their place in the settings.
std::vector<std::pair<std::string, std::vector<Finding>>> BothLanes(const std::string& settings) {
    return {{"plain", tool::CheckFile(settings).findings},
            {"payload", tool::CheckFile(testsupport::ConfigFile(settings)).findings}};
}

}  // namespace bytes

// Every control byte, inside a string and between members, in a plain document and inside the
// payload: named at its place, with the escape JSON needs for it; those JSON allows stay silent.
TEST(Check, NamesEachControlByteWhereItStands) {
    std::vector<unsigned char> controls;
    for (unsigned byte = 0; byte < 0x20; ++byte) {
        controls.push_back(static_cast<unsigned char>(byte));
    }
    controls.push_back(0x7F);
    for (const unsigned char byte : controls) {
        for (const bool inString : {true, false}) {
            std::size_t offset = 0;
            const std::string strSettings =
                bytes::Document(inString, std::string(1, static_cast<char>(byte)), &offset);
            const bytes::Named named = bytes::NameOf(byte);
            struct Expected {
                const char* rule;
                std::string message;  // its start
                std::size_t offset;
            };
            std::vector<Expected> expected;
            if (byte == 0) {
                expected = {
                    {"nul-byte", "a NUL byte: the library reads the settings only up", offset},
                    {"json-syntax",
                     inString ? "JSON syntax: a NUL byte inside a string: the library's "
                                "reading ends at it"
                              : "JSON syntax: a NUL byte before the document ends",
                     offset}};
            } else if (byte == 0x7F && inString) {
                // JSON allows DEL inside strings; the shell is handed it unescaped.
                expected = {
                    {"address-unsafe-characters", "\"Domain\"", strSettings.find("\"https")}};
            } else if (inString) {
                expected = {{"json-syntax",
                             "JSON syntax: a raw " + named.name + " inside a string: JSON needs " +
                                 named.escape + ". The library loads no settings.",
                             offset}};
            } else if (byte != '\t' && byte != '\n' && byte != '\r') {
                expected = {{"json-syntax",
                             "JSON syntax: a raw " + named.name +
                                 " between tokens: JSON allows only spaces, tabs, line feeds and "
                                 "carriage returns there.",
                             offset}};
            }
            for (const auto& lane : bytes::BothLanes(strSettings)) {
                SCOPED_TRACE(lane.first + (inString ? " in a string: " : " between members: ") +
                             std::to_string(byte));
                const std::vector<Finding>& findings = lane.second;
                ASSERT_EQ(findings.size(), expected.size()) << tool::FormatFindings("f", findings);
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    const int column = static_cast<int>(expected[i].offset) + 1;
                    EXPECT_STREQ(findings[i].rule, expected[i].rule);
                    const std::string strMessage =
                        lane.first == "plain" ? expected[i].message
                                              : "in the settings at 1:" + std::to_string(column) +
                                                    ": " + expected[i].message;
                    EXPECT_EQ(findings[i].message.find(strMessage), 0u) << findings[i].message;
                    if (lane.first == "plain") {
                        EXPECT_EQ(findings[i].line, 1);
                        EXPECT_EQ(findings[i].column, column);
                    }
                }
            }
        }
    }
}

// Bytes that are not UTF-8: between members the library's reader fails on them; inside a
// string it keeps them, and the finding names them at their place.
TEST(Check, NamesBytesThatAreNotUtf8) {
    struct Case {
        bool inString;
        std::string bytes;
        const char* rule;
        std::string message;
    };
    const Case cases[] = {
        {false, "\xFF", "json-syntax",
         "JSON syntax: the byte 0xFF, which is not UTF-8, between tokens: JSON allows only"},
        {false, "\xC3\xA9", "json-syntax", "JSON syntax: the character U+00E9 between tokens"},
        {true, "\xFF\xFE", "address-not-utf8",
         "\"Domain\", the start of every composed address, holds bytes that are not UTF-8: the "
         "library hands the shell \"https://a.test\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {true, "\xFF\xFE", "text-not-utf8",
         "the bytes 0xFF 0xFE, which are not UTF-8, inside a string: the library keeps the bytes"},
        {true, "\xE2\x82", "text-not-utf8", "the bytes 0xE2 0x82, which are not UTF-8,"},
    };
    for (const Case& item : cases) {
        std::size_t offset = 0;
        const std::string strSettings = bytes::Document(item.inString, item.bytes, &offset);
        for (const auto& lane : bytes::BothLanes(strSettings)) {
            SCOPED_TRACE(lane.first + ": " + item.message);
            const auto found = std::find_if(
                lane.second.begin(), lane.second.end(),
                [&](const Finding& finding) { return std::string(finding.rule) == item.rule; });
            ASSERT_NE(found, lane.second.end()) << tool::FormatFindings("f", lane.second);
            EXPECT_NE(found->message.find(item.message), std::string::npos) << found->message;
            if (lane.first == "plain" && std::string(item.rule) != "address-not-utf8") {
                EXPECT_EQ(found->column, static_cast<int>(offset) + 1);
            }
        }
    }
}

// Only the exact text switches a page off; whatever looks like it is handed to the shell, and
// the finding offers the word, not a scheme.
TEST(Check, OffersTheWordThatSwitchesAPageOff) {
    const struct {
        const char* address;
        bool misspelled;
    } cases[] = {{"Disabled", true}, {"DISABLED", true}, {"Disable ", true},
                 {"disable", true},  {"Disbale", true},  {"Disable", false}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.address);
        const std::string strText = std::string(
                                        "{\"Domain\": \"https://a.example.com\", "
                                        "\"ProdutctIds\": {\"English\": 1}, "
                                        "\"HomeForShow\": {}, \"Agent\": {\"Base\": "
                                        "[{\"key\": \"Buy\", \"address\": \"") +
                                    item.address + "\"}]}}";
        AgentConfig config = AgentConfig::Empty();
        config.ReadSettingsWithReport(strText);
        const LinkAddress resolved = LinkResolver(config).Resolve(
            "English", 1, std::string("1.0.0"), QNCommon::LinkBuy, nullptr);
        EXPECT_EQ(resolved.outcome == LinkOutcome::Disabled, !item.misspelled);
        const std::vector<Finding> findings = tool::CheckSettings(strText);
        if (!item.misspelled) {
            EXPECT_TRUE(findings.empty()) << tool::FormatFindings("f", findings);
            continue;
        }
        ASSERT_EQ(findings.size(), 1u) << tool::FormatFindings("f", findings);
        EXPECT_STREQ(findings[0].rule, tool::rule::kSwitchOffMisspelled);
        EXPECT_EQ(findings[0].message,
                  "did you mean \"Disable\"? (the library switches a link off only for that "
                  "exact text): the library hands " +
                      tool::Quote(item.address) + " to the shell as an address");
    }
}

// The stored keys of "Base" overrides and of a language's own share one space. The library's
// resolver is the oracle: an override the checker calls unused for the built-in pages is never
// opened for any language and built-in kind, and one it opens is told as that link's.
TEST(Check, TellsWhatTheLibraryDoesWithAnOverrideKey) {
    const std::string kAddress = "https://override.example.com/";
    const struct {
        const char* language;
        const char* key;
    } cases[] = {
        {"Base", "English_Home"},   {"Base", "German_SUpport"}, {"Base", "English_Forum"},
        {"Base", "Support"},        {"Base", "Lines"},          {"Base", "English_"},
        {"Base", "_Home"},          {"Base", "Base_Home"},      {"Base", "English_Home_Buy"},
        {"German", "English_Home"}, {"German", "Lines"},        {"Base", "Chinese_Buy"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(std::string(item.language) + " " + item.key);
        const std::string strText =
            std::string(
                "{\"Domain\": \"https://a.example.com\", \"ProdutctIds\": "
                "{\"English\": 1, \"German\": 2}, \"HomeForShow\": {}, \"Customs\": "
                "[{\"key\": \"Forum\", \"Parameter\": \"a=forum\"}], \"Agent\": {\"") +
            item.language + "\": [{\"key\": \"" + item.key + "\", \"address\": \"" + kAddress +
            "\"}]}}";
        AgentConfig config = AgentConfig::Empty();
        ASSERT_TRUE(config.ReadSettingsWithReport(strText).Stored());
        const LinkResolver resolver(config);
        // "language key" of every built-in link, and of the custom link, that it opens.
        std::vector<std::string> opened;
        for (const std::string& language : tool::KnownLanguageNames()) {
            for (const settingsformat::LinkKind& kind : settingsformat::kLinkKinds) {
                const LinkAddress address =
                    resolver.Resolve(language, 1, std::string(), kind.kind, nullptr);
                if (address.address == kAddress) {
                    opened.push_back(language + " " + kind.key);
                }
            }
            const LinkAddress custom =
                resolver.Resolve(language, 1, std::string(), QNCommon::LinkCustom, "Forum");
            if (custom.address == kAddress) {
                opened.push_back(language + " Forum");
            }
        }
        std::vector<Finding> keyFindings;
        for (const Finding& finding : tool::CheckSettings(strText)) {
            if (std::string(finding.rule) == tool::rule::kOverrideKeyUnknown) {
                keyFindings.push_back(finding);
            }
        }
        ASSERT_LE(keyFindings.size(), 1u) << tool::FormatFindings("f", keyFindings);
        if (keyFindings.empty()) {
            continue;  // a built-in key: the resolver opens it, and nothing is to be told
        }
        const std::string& strMessage = keyFindings[0].message;
        if (strMessage.find("serves only a host that asks for the custom link") !=
            std::string::npos) {
            EXPECT_TRUE(opened.empty()) << ::testing::PrintToString(opened);
            continue;
        }
        ASSERT_EQ(opened.size(), 1u) << strMessage;
        const std::string strLanguage = opened[0].substr(0, opened[0].find(' '));
        const std::string strLinkKey = opened[0].substr(opened[0].find(' ') + 1);
        EXPECT_NE(strMessage.find("is where it looks for \"" + strLanguage + "\"'s own \"" +
                                  strLinkKey + "\" override, so it opens this override"),
                  std::string::npos)
            << strMessage;
    }
}

// A language named twice in "Agent": the library reads the overrides of both, and the finding
// names those of the earlier one that it uses, each confirmed by the library's resolver.
TEST(Check, TellsWhichOverridesOfARepeatedLanguageTheLibraryUses) {
    const struct {
        const char* language;
        const char* earlier;  // the overrides of the earlier member, as JSON elements
        const char* later;
        const char* uses;  // what the finding says the library uses of the earlier
    } cases[] = {
        {"German",
         "{\"key\": \"Buy\", \"address\": \"https://a.example.com/1\"}, "
         "{\"key\": \"Home\", \"address\": \"https://a.example.com/h\"}",
         "{\"key\": \"Buy\", \"address\": \"https://a.example.com/2\"}", "\"Home\""},
        {"German", "{\"key\": \"Buy\", \"address\": \"https://a.example.com/1\"}",
         "{\"key\": \"Buy\", \"address\": \"https://a.example.com/2\"}", "none"},
        {"Base", "{\"key\": \"Buy\", \"address\": \"https://a.example.com/1\"}", "", "\"Buy\""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.earlier);
        const std::string strText = std::string(
                                        "{\"Domain\": \"https://a.example.com\", \"ProdutctIds\": "
                                        "{\"German\": 2}, \"HomeForShow\": {}, \"Agent\": {\"") +
                                    item.language + "\": [" + item.earlier + "],\n\"" +
                                    item.language + "\": [" + item.later + "]}}";
        const std::vector<Finding> findings = tool::CheckSettings(strText);
        const auto repeated =
            std::find_if(findings.begin(), findings.end(), [](const Finding& finding) {
                return finding.message.find("repeated language") != std::string::npos;
            });
        ASSERT_NE(repeated, findings.end()) << tool::FormatFindings("f", findings);
        EXPECT_STREQ(repeated->rule, tool::rule::kRepeatedEntry);
        EXPECT_EQ(repeated->line, 1);
        EXPECT_NE(repeated->message.find("again at 2:1: the library reads the overrides of both, "
                                         "each later one over an earlier one of its key; of "
                                         "these it uses " +
                                         std::string(item.uses)),
                  std::string::npos)
            << repeated->message;
        // The resolver opens the earlier address exactly for the keys the finding names.
        AgentConfig config = AgentConfig::Empty();
        ASSERT_TRUE(config.ReadSettingsWithReport(strText).Stored());
        const LinkAddress buy =
            LinkResolver(config).Resolve("German", 2, std::string(), QNCommon::LinkBuy, nullptr);
        EXPECT_EQ(buy.address == "https://a.example.com/1",
                  std::string(item.uses).find("Buy") != std::string::npos);
    }
}

// An unknown language name is offered the Windows name it was likely meant as: by spelling, by
// the LCID or locale name written in its place, or by letter case.
TEST(Check, SuggestsTheLanguageNameMeant) {
    const struct {
        const char* written;
        const char* hint;
    } cases[] = {
        {"Englsh", "(did you mean \"English\"?)"},
        {"Germna", "(did you mean \"German\"?)"},
        {"de-DE",
         "(the library matches language names, not locale names: this locale's is "
         "\"German\")"},
        {"en",
         "(the library matches language names, not locale names: this locale's is "
         "\"English\")"},
        {"1033", "(the library matches language names, not LCIDs: this LCID's is \"English\")"},
        {"0x0407", "(the library matches language names, not LCIDs: this LCID's is \"German\")"},
        {"english", "(names are matched exactly: Windows spells it \"English\")"},
        {"Klingon", "(names are English, as `velmora languages` lists them)"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.written);
        // Named twice, in two sections: each place gets the finding.
        const std::string strText =
            std::string("{\"Domain\": \"https://a.example.com\", \"ProdutctIds\": {\"") +
            item.written + "\": 1}, \"HomeForShow\": {\"" + item.written + "\": \"x\"}}";
        const std::vector<Finding> findings = tool::CheckSettings(strText);
        ASSERT_EQ(findings.size(), 2u) << tool::FormatFindings("f", findings);
        for (const Finding& finding : findings) {
            EXPECT_STREQ(finding.rule, tool::rule::kLanguageNameUnknown);
            EXPECT_EQ(finding.message, "Windows reports the language name \"" +
                                           std::string(item.written) +
                                           "\" for no LCID: the library never uses these "
                                           "settings " +
                                           item.hint);
        }
    }
}

// The key an override looks like is found once per key: a key met again, in any section,
// gets the hint it got the first time, and the findings keep the order of the keys.
TEST(Check, HintsAnOverrideKeyMetAgainAsItDidTheFirstTime) {
    const std::string strText =
        "{\"Domain\": \"https://a.example.com\", \"ProdutctIds\": 1, \"HomeForShow\": {},\n"
        " \"Customs\": [{\"key\": \"Forum\", \"Parameter\": \"a\"},\n"
        "             {\"key\": \"Helpdesk\", \"Parameter\": \"b\"}],\n"
        " \"Agent\": {\"Base\": [{\"key\": \"Frum\", \"address\": \"https://f.example.com\"},\n"
        "                    {\"key\": \"Hlepdesk\", \"address\": \"https://h.example.com\"},\n"
        "                    {\"key\": \"Frum\", \"address\": \"https://f.example.com\"},\n"
        "                    {\"key\": \"Lines\", \"address\": \"https://l.example.com\"}],\n"
        "           \"German\": [{\"key\": \"Hlepdesk\", \"address\": \"https://h.example.com\"},\n"
        "                      {\"key\": \"BUY\", \"address\": \"https://b.example.com\"},\n"
        "                      {\"key\": \"Frum\", \"address\": \"https://f.example.com\"}]}}";
    std::vector<std::pair<int, std::string>> hints;
    for (const Finding& finding : tool::CheckSettings(strText)) {
        if (std::string(finding.rule) != tool::rule::kOverrideKeyUnknown) {
            continue;
        }
        const std::size_t at = finding.message.find("the library spells it ");
        hints.emplace_back(finding.line, at == std::string::npos ? std::string()
                                                                 : finding.message.substr(at + 22));
    }
    const std::vector<std::pair<int, std::string>> expected = {
        {4, "\"Forum\")"},    {5, "\"Helpdesk\")"}, {6, "\"Forum\")"}, {7, ""},
        {8, "\"Helpdesk\")"}, {9, "\"Buy\")"},      {10, "\"Forum\")"}};
    EXPECT_EQ(hints, expected);
}

// An address that is not UTF-8 reaches the shell as the library's conversion makes it: the
// finding quotes exactly what that conversion hands on.
TEST(Check, TellsWhatTheShellIsHandedForAnAddressThatIsNotUtf8) {
    for (const std::string& address :
         {std::string("https://x.example/\xFF\xFE/"), std::string("https://x.example/\xE2\x82/"),
          std::string("https://x.example/\xC3\xA9\xED\xA0\x80")}) {
        SCOPED_TRACE(address);
        const std::string strText =
            "{\"Domain\": \"https://a.example.com\", \"ProdutctIds\": {\"English\": 1}, "
            "\"HomeForShow\": {}, \"Agent\": {\"Base\": [{\"key\": \"Buy\", \"address\": \"" +
            address + "\"}]}}";
        const std::string strHanded = WideToUtf8(Utf8ToWide(address));
        ASSERT_NE(strHanded, address);
        std::vector<Finding> findings;
        for (const auto& lane : bytes::BothLanes(strText)) {
            const auto found =
                std::find_if(lane.second.begin(), lane.second.end(), [](const Finding& finding) {
                    return std::string(finding.rule) == tool::rule::kAddressNotUtf8;
                });
            ASSERT_NE(found, lane.second.end()) << tool::FormatFindings("f", lane.second);
            EXPECT_EQ(found->severity, Severity::Error);
            EXPECT_NE(
                found->message.find("this override, opened unchanged, holds bytes that are "
                                    "not UTF-8: the library hands the shell " +
                                    tool::Quote(strHanded) + ", each ill-formed part as U+FFFD"),
                std::string::npos)
                << found->message;
        }
    }
}

}  // namespace

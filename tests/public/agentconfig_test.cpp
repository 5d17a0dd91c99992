// The settings: the inner document and its lookups, and the outer configuration file with its
// encrypted payload, read the way the load reads QNConfig.json.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/payloadcipher.h"
#include "public/agentconfig.h"
#include "public/settingsformat.h"
#include "support/tempdir.h"
#include "support/testsupport.h"
#include "support/workedexample.h"

namespace {

using testsupport::ConfigFile;
using testsupport::ConfigFileOfPayload;
using testsupport::kWorkedExampleSettings;

// The worked example's entries that ExpectWorkedExample checks (all but the second custom link
// and the English overrides), in compact form, encrypted by the OpenSSL command line with the
// default payload key and IV: `openssl enc -aes-128-cbc -K <key hex> -iv <iv hex> -base64 -A`.
const char kWorkedExamplePayloadByOpenSsl[] =
    "b1IEMQ+IAq2FuhNdPJPv3Bp9pCuwwCwxEerqfIffzT7Qnm8KaVQMoVSKoklhoZ/92LBRTfOxLL9aDaeFA2haFDeuyhiV"
    "+puFchlBRXDpMj99uf+ASAwZfxWn2M/EpUclYpGfZpmVBGGfvowjAcIZhJMHWDddOTm4Pfe1f/XuEtzfgqhpcGAwi1VD"
    "y0dfj7xbvl4S43PActh8Rdk65QM4KxkORM16fl0tQqBomN3STLuPpiRLXFHyZmAKbGuODmenspEVrqyB5ePzRQ952rjj"
    "RfsOrn9GzqT6Ni14grgqVhWjlpCnBXrshK1rrpFKp4PsJbDV7jpfHsaRxcZENTOKwpTtnjPqhVRm1I8+bRVo5UFn9p2i"
    "7pAdn7QYhhwwYbKSzOfkoxwa+ZYlLE+kfi0rBCNaDxQDKCpJUZtotI11NnjJelzVWdrZpxs67atM1Kk8";

// {"Domain":"linkhost","ProdutctIds":7,"HomeForShow":{}} under another key.
const char kPayloadUnderOtherKey[] =
    "SDAImxencPsVW0OGw0xrBVJOy2YcSoy9ET88aIu1FwXdXsGUug+UUgLTjRqWxwxxSDzscPxI53FcpkhKicTFww==";

// True when the settings hold nothing at all, as after a failed load.
bool IsEmpty(const AgentConfig& config) {
    return config.GetDomain().empty() && config.GetProductIdByLanguage("English") == 0 &&
           config.GetProductIdByLanguage("") == 0 &&
           config.GetHomeForShowByLanguage("Base").empty() &&
           config.GetAgentAddress("German", "Buy").empty() &&
           config.GetCustomParameter("Forum").empty();
}

void ExpectWorkedExample(const AgentConfig& config) {
    EXPECT_EQ(config.GetDomain(), "linkhost");
    EXPECT_EQ(config.GetProductIdByLanguage("English"), 1001);
    EXPECT_EQ(config.GetProductIdByLanguage("German"), 1002);
    EXPECT_EQ(config.GetAgentAddress("German", "Buy"), "Disable");
    EXPECT_EQ(config.GetHomeForShowByLanguage("German"), "linkhost/start-de");
    EXPECT_EQ(config.GetCustomParameter("Forum"), "a=forum");
}

TEST(AgentConfigLookups, WorkedExample) {
    const AgentConfig config = AgentConfig::FromSettings(kWorkedExampleSettings);
    EXPECT_EQ(config.GetDomain(), "linkhost");
    EXPECT_EQ(config.GetAgentAddress("German", "Buy"), "Disable");
    EXPECT_EQ(config.GetAgentAddress("English", "Buy"), "linkhost/store");
    EXPECT_EQ(config.GetAgentAddress("English", "Home"), "");
    EXPECT_EQ(config.GetAgentAddress("German", "Home"), "linkhost/de");
    EXPECT_EQ(config.GetHomeForShowByLanguage("English"), "linkhost/start");
    EXPECT_EQ(config.GetHomeForShowByLanguage("German"), "linkhost/start-de");
    EXPECT_EQ(config.GetProductIdByLanguage("English"), 1001);
    EXPECT_EQ(config.GetProductIdByLanguage("German"), 1002);
    EXPECT_EQ(config.GetProductIdByLanguage("French"), 0);
    EXPECT_EQ(config.GetCustomParameter("Forum"), "a=forum");
    EXPECT_EQ(config.GetCustomParameter("forum"), "");
    // Product ids have no Base fallback; keys are whole and case-sensitive.
    EXPECT_EQ(config.GetProductIdByLanguage("Base"), 0);
    EXPECT_EQ(config.GetAgentAddress("german", "Buy"), "linkhost/store");
    EXPECT_EQ(config.GetAgentAddress("German", "Bu"), "");
}

TEST(AgentConfigLookups, SingleProductIdServesEveryName) {
    const AgentConfig config =
        AgentConfig::FromSettings(R"({"Domain": "d", "ProdutctIds": 7, "HomeForShow": {}})");
    for (const char* language : {"English", "German", "", "Base", "Klingon"}) {
        EXPECT_EQ(config.GetProductIdByLanguage(language), 7) << language;
    }
    const AgentConfig negative = AgentConfig::FromSettings(
        R"({"Domain": "d", "ProdutctIds": -2147483648, "HomeForShow": {}})");
    EXPECT_EQ(negative.GetProductIdByLanguage("English"), -2147483647 - 1);
}

TEST(AgentConfigLookups, PresentEntriesBlockFallbacksAndLaterDuplicatesWin) {
    const AgentConfig config = AgentConfig::FromSettings(R"({
      "Domain": "first", "Domain": "second",
      "ProdutctIds": {"English": 0, "German": 1, "German": 2},
      "HomeForShow": {"English": "", "Base": "x", "base": "lower", "German": "a", "German": "b"},
      "Customs": [{"key": "K", "Parameter": "1"}, {"key": "K", "Parameter": "2"}],
      "Agent": {
        "German": [{"key": "Buy", "address": "from German"}],
        "Base": [{"key": "German_Buy", "address": "from Base"}, {"key": "Home", "address": ""}],
        "base": [{"key": "Guide", "address": "lower-case base is a language"}]
      }
    })");
    EXPECT_EQ(config.GetDomain(), "first");  // a repeated top-level member: the first counts
    EXPECT_EQ(config.GetProductIdByLanguage("English"), 0);
    EXPECT_EQ(config.GetProductIdByLanguage("German"), 2);
    EXPECT_EQ(config.GetHomeForShowByLanguage("English"), "");
    EXPECT_EQ(config.GetHomeForShowByLanguage("French"), "x");
    EXPECT_EQ(config.GetHomeForShowByLanguage("German"), "b");
    EXPECT_EQ(config.GetHomeForShowByLanguage("base"), "lower");
    EXPECT_EQ(config.GetCustomParameter("K"), "2");
    // Base "German_Buy" and German "Buy" share one composite key: the later one wins.
    EXPECT_EQ(config.GetAgentAddress("German", "Buy"), "from Base");
    EXPECT_EQ(config.GetAgentAddress("German", "Home"), "");
    EXPECT_EQ(config.GetAgentAddress("English", "Guide"), "");
    EXPECT_EQ(config.GetAgentAddress("base", "Guide"), "lower-case base is a language");
}

TEST(AgentConfigLookups, EscapedNulEndsNamesAndValues) {
    const AgentConfig config = AgentConfig::FromSettings(R"({
      "Domain": "link\u0000host",
      "ProdutctIds": {"Eng\u0000lish": 5},
      "HomeForShow": {"Base": "start\u0000hidden"},
      "Customs": [{"key": "Fo\u0000rum", "Parameter": "a=\u0000x"}]
    })");
    EXPECT_EQ(config.GetDomain(), "link");
    EXPECT_EQ(config.GetProductIdByLanguage("Eng"), 5);
    EXPECT_EQ(config.GetHomeForShowByLanguage("English"), "start");
    EXPECT_EQ(config.GetCustomParameter("Fo"), "a=");

    // An escaped backslash before "u0000" is text, with or without a NUL elsewhere.
    const std::string strLiteral = R"({"Domain": "d", "HomeForShow": {"Base": "a\\u0000b"}})";
    EXPECT_EQ(AgentConfig::FromSettings(strLiteral).GetHomeForShowByLanguage("x"), "a\\u0000b");
    const std::string strMixed = R"({"Domain": "d\u0000", "HomeForShow": {"Base": "a\\u0000b"}})";
    EXPECT_EQ(AgentConfig::FromSettings(strMixed).GetHomeForShowByLanguage("x"), "a\\u0000b");
    EXPECT_EQ(AgentConfig::FromSettings(strMixed).GetDomain(), "d");
}

// A name is looked for over its whole length: one that holds "\u0000" is not the name that
// precedes the NUL, though it is stored cut there.
TEST(AgentConfigLookups, NamesHoldingAnEscapedNulAreNotTheNamesLookedFor) {
    const std::string strSettings = R"({
      "Domain\u0000": "cut", "Domain": "real",
      "ProdutctIds": {"English": 1},
      "HomeForShow\u0000": {"Base": "not read"},
      "HomeForShow": {"Base\u0000x": "base text"},
      "Customs": [{"key\u0000": "A", "key": "B", "Parameter\u0000": "no", "Parameter": "yes"},
                  {"key\u0000": "C", "Parameter": "no key"}],
      "Agent": {"Base\u0000German": [{"key": "Buy", "address": "base buy"}], "Agent": []}
    })";
    const AgentConfig config = AgentConfig::FromSettings(strSettings);
    EXPECT_EQ(config.GetDomain(), "real");
    EXPECT_EQ(config.GetHomeForShowByLanguage("French"), "base text");
    EXPECT_EQ(config.GetCustomParameter("B"), "yes");
    EXPECT_EQ(config.GetCustomParameter("A"), "");
    EXPECT_EQ(config.GetCustomParameter("C"), "");
    EXPECT_EQ(config.GetAgentAddress("English", "Buy"), "base buy");

    // The payload member of the configuration file likewise.
    const AgentConfig file = AgentConfig::FromConfigContent(
        "{\"Velmora\\u0000\": \"not the payload\", \"Velmora\": \"" + EncryptText(strSettings) +
        "\", \"Velmora\": \"a later one\"}");
    EXPECT_EQ(file.GetDomain(), "real");
    EXPECT_EQ(file.GetAgentAddress("English", "Buy"), "base buy");
}

// Every raw control character inside a string is a syntax error, wherever in the text it lies
// (the vectorised string scan of some builds meets it at another alignment than the scalar one):
// in a plain settings document and in the payload of a configuration file alike. Bytes from
// 0x7F up are string content.
TEST(AgentConfigLookups, RawControlCharactersInStringsAreSyntaxErrors) {
    const testsupport::AssertionRecorder assertions;
    for (int c = 0x01; c <= 0xFF; ++c) {
        if (c == '"' || c == '\\') {
            continue;
        }
        const bool isControl = c < 0x20;
        for (std::size_t offset = 0; offset < 40; offset += 3) {
            std::string strDomain = "https://" + std::string(offset, 'a');
            strDomain += static_cast<char>(c);
            strDomain += std::string(40, 'b');
            const std::string strSettings =
                R"({"Domain": ")" + strDomain + R"(", "ProdutctIds": 1, "HomeForShow": {}})";
            AgentConfig config = AgentConfig::Empty();
            const LoadReport report = config.ReadSettingsWithReport(strSettings);
            EXPECT_EQ(report.stop, isControl ? LoadStop::SettingsSyntax : LoadStop::Stored)
                << "byte " << c << " at " << offset;
            EXPECT_EQ(config.GetDomain(), isControl ? "" : strDomain)
                << "byte " << c << " at " << offset;

            // In the payload a control character stops the outer parse (Ctrl-Z and NUL end the
            // text before it), in the tool's load and the host's; any other byte goes on to
            // the Base64 decoder.
            std::string strPayload = EncryptText(R"({"Domain": "x", "HomeForShow": {}})");
            strPayload.insert(offset + 8, 1, static_cast<char>(c));
            const std::string strFile = "{\"Velmora\": \"" + strPayload + "\"}";
            EXPECT_EQ(AgentConfig::Empty().ReadConfigContentWithReport(strFile).stop ==
                          LoadStop::OuterSyntax,
                      isControl)
                << "byte " << c << " at " << offset;
            if (isControl) {
                EXPECT_EQ(AgentConfig::FromConfigContent(strFile).GetDomain(), "")
                    << "byte " << c << " at " << offset;
            }
        }
    }
}

TEST(AgentConfigLookups, TextsThatDoNotMakeSettingsStoreNothing) {
    const std::string deepArray = std::string(1000000, '[') + std::string(1000000, ']');
    const std::string deepObject = R"({"Domain": "d", "HomeForShow": )" + std::string(1000000, '[');
    const std::vector<std::string> texts = {
        "",
        "   ",
        "not json",
        R"({"Domain": "d", "ProdutctIds": 1, "HomeForShow": {}} trailing)",
        R"({"Domain": "d", "ProdutctIds": 1, "HomeForShow": {},})",
        R"({"Domain": "d", /* comment */ "ProdutctIds": 1})",
        R"({"Domain": "d", "ProdutctIds": NaN})",
        R"(["Domain", "d"])",
        R"("Domain")",
        R"({"ProdutctIds": 1, "HomeForShow": {"Base": "x"}})",
        R"({"Domain": 5, "ProdutctIds": 1, "HomeForShow": {"Base": "x"}})",
        R"({"Domain": null, "ProdutctIds": 1})",
        deepArray,
        deepObject,
        std::string("\xEF\xBB\xBF") + R"({"Domain": "d", "ProdutctIds": 1})",
    };
    for (const std::string& text : texts) {
        EXPECT_TRUE(IsEmpty(AgentConfig::FromSettings(text))) << text.substr(0, 80);
    }
}

// Sections of the wrong type, and entries of the wrong shape, are left out; everything else of
// the document is still read.
TEST(AgentConfigLookups, WrongTypesAtEveryLevel) {
    testsupport::AssertionRecorder assertions;
    const AgentConfig config = AgentConfig::FromSettings(R"({
      "Domain": "d",
      "ProdutctIds": {"English": "1", "German": 1.5, "French": 4294967296, "Dutch": [1],
                      "Polish": null, "Czech": 3},
      "HomeForShow": {"English": 1, "German": null, "Base": "b", "Dutch": {"x": "y"}},
      "Customs": [1, "x", null, [], {"key": 1, "Parameter": "p"}, {"key": "NoParameter"},
                  {"key": "BadParameter", "Parameter": false}, {"Parameter": "p"},
                  {"key": "Good", "Parameter": "g"}],
      "Agent": {
        "English": "not an array",
        "German": {"key": "Buy", "address": "x"},
        "Base": [1, {"key": "Buy"}, {"address": "a"}, {"key": "Buy", "address": 2},
                 {"key": ["Buy"], "address": "a"}, {"key": "Home", "address": "home"}]
      }
    })");
    EXPECT_EQ(config.GetDomain(), "d");
    EXPECT_EQ(config.GetProductIdByLanguage("Czech"), 3);
    for (const char* language : {"English", "German", "French", "Dutch", "Polish"}) {
        EXPECT_EQ(config.GetProductIdByLanguage(language), 0) << language;
        EXPECT_EQ(config.GetHomeForShowByLanguage(language), "b") << language;
    }
    EXPECT_EQ(config.GetCustomParameter("Good"), "g");
    EXPECT_EQ(config.GetCustomParameter("NoParameter"), "");
    EXPECT_EQ(config.GetCustomParameter("BadParameter"), "");
    EXPECT_EQ(config.GetAgentAddress("English", "Buy"), "");
    EXPECT_EQ(config.GetAgentAddress("English", "Home"), "home");
    // Wrong shapes inside sections are not assertions: only the section types are.
    EXPECT_TRUE(assertions.Assertions().empty());
}

struct SectionCase {
    const char* name;
    const char* settings;
    int assertionCount;
};

TEST(AgentConfigLookups, SectionsOfTheWrongTypeAssertAndTheRestIsRead) {
    const SectionCase cases[] = {
        {"HomeForShow missing",
         R"({"Domain": "d", "ProdutctIds": 1, "Customs": [)"
         R"({"key": "K", "Parameter": "p"}]})",
         1},
        {"HomeForShow an array",
         R"({"Domain": "d", "ProdutctIds": 1, "HomeForShow": ["x"],)"
         R"( "Customs": [{"key": "K", "Parameter": "p"}]})",
         1},
        {"Customs an object",
         R"({"Domain": "d", "ProdutctIds": 1, "HomeForShow": {},)"
         R"( "Customs": {"key": "K", "Parameter": "p"}})",
         1},
        {"Agent an array",
         R"({"Domain": "d", "ProdutctIds": 1, "HomeForShow": {},)"
         R"( "Customs": [{"key": "K", "Parameter": "p"}], "Agent": []})",
         1},
        {"ProdutctIds a string: no assertion",
         R"({"Domain": "d", "ProdutctIds": "1",)"
         R"( "HomeForShow": {}, "Customs": [)"
         R"({"key": "K", "Parameter": "p"}]})",
         0},
        {"ProdutctIds missing: no assertion",
         R"({"Domain": "d", "HomeForShow": {},)"
         R"( "Customs": [{"key": "K", "Parameter": "p"}]})",
         0},
    };
    for (const SectionCase& sectionCase : cases) {
        testsupport::AssertionRecorder assertions;
        const AgentConfig config = AgentConfig::FromSettings(sectionCase.settings);
        EXPECT_EQ(config.GetDomain(), "d") << sectionCase.name;
        EXPECT_EQ(static_cast<int>(assertions.Assertions().size()), sectionCase.assertionCount)
            << sectionCase.name;
        for (const auto& assertion : assertions.Assertions()) {
            EXPECT_EQ(assertion.expression, "false");
            EXPECT_NE(assertion.file.find("agentconfig"), std::string::npos);
        }
        const bool customsReadable = std::string(sectionCase.name) != "Customs an object";
        EXPECT_EQ(config.GetCustomParameter("K"), customsReadable ? "p" : "") << sectionCase.name;
    }
}

TEST(AgentConfigFile, PayloadMadeByOpenSslLoads) {
    ExpectWorkedExample(
        AgentConfig::FromConfigContent(ConfigFileOfPayload(kWorkedExamplePayloadByOpenSsl)));
}

TEST(AgentConfigFile, LayoutsOfTheSameFileLoadTheSameSettings) {
    const std::string payload = EncryptText(kWorkedExampleSettings);
    std::string brokenPayload;  // \r\n escapes every 76 characters, at group boundaries
    for (std::size_t pos = 0; pos < payload.size(); pos += 76) {
        brokenPayload += payload.substr(pos, 76) + (pos + 76 < payload.size() ? "\\r\\n" : "");
    }
    const std::vector<std::string> files = {
        ConfigFileOfPayload(payload),
        "{\r\n  \"Other\": 1,\r\n  \"Velmora\": \"" + payload + "\"\r\n}\r\n",
        "{\n  \"Velmora\": \"" + payload +
            "\",\n  \"Velmora\": \"ignored\",\n  \"Z\": [1, {}]\n}\n",
        ConfigFileOfPayload(brokenPayload),
        // Ctrl-Z and NUL end the input, as they end a text-mode read.
        ConfigFileOfPayload(payload) + "\x1A garbage after the end of file",
        ConfigFileOfPayload(payload) + std::string(1, '\0') + " garbage",
    };
    for (const std::string& file : files) {
        ExpectWorkedExample(AgentConfig::FromConfigContent(file));
    }
}

// The payload is decoded and decrypted in place of its characters and the settings parsed where
// they then lie, in the file's own bytes: for settings of every length over six cipher blocks,
// in a file with nothing around its payload and in one with more, read from a file and from
// memory, with and without the tool's report.
TEST(AgentConfigFile, SettingsOfEveryLengthLoadInPlace) {
    testsupport::TempDir dir;
    for (std::size_t nHome = 0; nHome <= 80; ++nHome) {
        const std::string strHome(nHome, 'x');
        const std::string strSettings =
            R"({"Domain":"d","HomeForShow":{"Base":")" + strHome + "\"}}";
        const std::string strPayload = EncryptText(strSettings);
        for (const std::string& file :
             {"{\"Velmora\":\"" + strPayload + "\"}", ConfigFileOfPayload(strPayload) + "\n\n"}) {
            dir.WriteFile("QNConfig.json", file);
            EXPECT_EQ(AgentConfig::FromConfigFile(dir.WidePath("QNConfig.json"))
                          .GetHomeForShowByLanguage("x"),
                      strHome);
            EXPECT_EQ(AgentConfig::FromConfigContent(file).GetHomeForShowByLanguage("x"), strHome);
            AgentConfig reported = AgentConfig::Empty();
            const LoadReport report = reported.ReadConfigContentWithReport(file);
            EXPECT_EQ(report.settings, strSettings);
            EXPECT_EQ(reported.GetHomeForShowByLanguage("x"), strHome);
        }
    }
}

TEST(AgentConfigFile, FilesThatLoadNothing) {
    const std::string payload = EncryptText(kWorkedExampleSettings);
    const std::vector<std::string> files = {
        "",
        " \r\n\t",
        "{\"Velmora\":\"\"}",
        "\xEF\xBB\xBF" + ConfigFileOfPayload(payload),
        "Velmora = " + payload,
        ConfigFileOfPayload(payload) + " trailing",
        ConfigFileOfPayload(payload) + ConfigFileOfPayload(payload),
        "[\"" + payload + "\"]",
        "\"" + payload + "\"",
        "{\"velmora\": \"" + payload + "\"}",
        "{\"Velmora\": 5}",
        "{\"Velmora\": null}",
        "{\"Velmora\": [\"" + payload + "\"]}",
        "{\"Velmora\": " + std::string(1000000, '[') + std::string(1000000, ']') + "}",
        std::string(1000000, '{'),
        // Payloads that do not decrypt, or decrypt to no settings.
        ConfigFileOfPayload(""),
        ConfigFileOfPayload("!!!! not base64 !!!!"),
        ConfigFileOfPayload(payload.substr(0, payload.size() / 2)),
        ConfigFileOfPayload(payload.substr(0, payload.size() - 4)),
        ConfigFileOfPayload(kPayloadUnderOtherKey),
        ConfigFile("plain text, not JSON"),
        ConfigFile("[1, 2, 3]"),
        ConfigFileOfPayload(payload.substr(0, 2) + "\\u0000" + payload.substr(2)),
        // Ctrl-Z before the end of the document cuts it.
        "{\"Velmora\": \"" + payload.substr(0, 10) + "\x1A" + payload.substr(10) + "\"}",
    };
    for (const std::string& file : files) {
        EXPECT_TRUE(IsEmpty(AgentConfig::FromConfigContent(file))) << file.substr(0, 60);
    }
}

TEST(AgentConfigFile, OuterFailuresAssertAndPayloadFailuresDoNot) {
    {
        testsupport::AssertionRecorder assertions;
        AgentConfig::FromConfigContent("not json");
        AgentConfig::FromConfigContent("{\"Velmora\": 1}");
        EXPECT_EQ(assertions.Assertions().size(), 2u);
    }
    {
        testsupport::AssertionRecorder assertions;
        AgentConfig::FromConfigContent(ConfigFileOfPayload("garbage"));
        EXPECT_TRUE(assertions.Assertions().empty());
    }
}

TEST(AgentConfigFile, HostPathWithoutSeparatorAssertsAndLoadsNothing) {
    testsupport::AssertionRecorder assertions;
    EXPECT_TRUE(IsEmpty(AgentConfig::FromHostPath(L"host.exe")));
    EXPECT_TRUE(IsEmpty(AgentConfig::FromHostPath(L"")));
    EXPECT_EQ(assertions.Assertions().size(), 2u);
}

TEST(AgentConfigFile, MissingFileLoadsNothing) {
    EXPECT_TRUE(IsEmpty(AgentConfig::FromConfigFile(L"no such directory/QNConfig.json")));
}

// Only a regular file of at most the ceiling is read; anything else fails as a load fails.
TEST(AgentConfigFile, OnlyRegularFilesUpToTheCeilingAreRead) {
    const std::string config = ConfigFile(kWorkedExampleSettings);
    testsupport::TempDir dir;
    dir.WriteFile("at.json",
                  config + std::string(settingsformat::kMaxConfigFileSize - config.size(), ' '));
    dir.WriteFile(
        "over.json",
        config + std::string(settingsformat::kMaxConfigFileSize + 1 - config.size(), ' '));
    dir.MakeDirectories("directory.json");
    struct Case {
        std::wstring path;
        bool loads;
    };
    const Case kCases[] = {
        {dir.WidePath("at.json"), true},
        {dir.WidePath("over.json"), false},
        {dir.WidePath("directory.json"), false},
        {platform::kPathSeparator == L'\\' ? L"NUL" : L"/dev/null", false},
    };
    for (const Case& fileCase : kCases) {
        testsupport::AssertionRecorder assertions;
        const AgentConfig config = AgentConfig::FromConfigFile(fileCase.path);
        if (fileCase.loads) {
            ExpectWorkedExample(config);
            EXPECT_TRUE(assertions.Assertions().empty());
        } else {
            EXPECT_TRUE(IsEmpty(config));
            ASSERT_EQ(assertions.Assertions().size(), 1u);
            EXPECT_EQ(assertions.Assertions()[0].expression, "false");
        }
    }
}

}  // namespace

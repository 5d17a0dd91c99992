// What a load tells about where it stopped and why, and about every entry it met.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/payloadcipher.h"
#include "public/agentconfig.h"
#include "support/testsupport.h"
#include "support/workedexample.h"

namespace {

using testsupport::ConfigFile;
using testsupport::ConfigFileOfPayload;

// Domain cannot be left out here: a document without it stops at NoDomain and stores nothing.
const char kSettings[] = R"({"Domain": "d", "ProdutctIds": 1, "HomeForShow": {}})";

struct StopCase {
    const char* name;
    std::string configFile;
    LoadStop stop;
    // Counted within the text that failed to parse: the file for OuterSyntax, the decrypted
    // settings for SettingsSyntax. In {"Domain": } it is 11, the closing brace where a value was
    // due. It is checked only for cases with a message, so 0 elsewhere means nothing.
    std::size_t errorOffset;
    const char* errorMessage;  // RapidJSON's own wording; empty when there is no parse error
};

TEST(LoadReport, TellsWhereAConfigurationFileStopped) {
    testsupport::AssertionRecorder assertions;
    const std::string payload = EncryptText(kSettings);
    // {"Domain":"linkhost","ProdutctIds":7,"HomeForShow":{}} under another key.
    const std::string otherKey =
        "SDAImxencPsVW0OGw0xrBVJOy2YcSoy9ET88aIu1FwXdXsGUug+UUgLTjRqWxwxxSDzscPxI53FcpkhKicTFww==";
    // Eight Base64 characters decode to 6 bytes, less than one 16-byte block, hence
    // NotWholeBlocks; the payload under another key has whole blocks and is noticed only at the
    // padding. The offset payload.size() + 24 is the 13 bytes before the payload plus the 11 after
    // it, up to the closing brace in [1,}.
    const StopCase cases[] = {
        {"stored", ConfigFileOfPayload(payload), LoadStop::Stored, 0, ""},
        {"syntax", "{\"Velmora\" \"x\"}", LoadStop::OuterSyntax, 11,
         "Missing a colon after a name of object member."},
        {"empty", "", LoadStop::OuterSyntax, 0, "The document is empty."},
        {"array", "[1]", LoadStop::OuterNotObject, 0, ""},
        {"wrong case", "{\"velmora\": \"" + payload + "\"}", LoadStop::NoPayload, 0, ""},
        {"number", "{\"Velmora\": 1}", LoadStop::PayloadNotString, 0, ""},
        // No cipher text decrypts to no settings.
        {"empty payload", ConfigFileOfPayload(""), LoadStop::SettingsSyntax, 0,
         "The document is empty."},
        {"cut payload", ConfigFileOfPayload(payload.substr(0, 8)), LoadStop::NotWholeBlocks, 0, ""},
        {"another key", ConfigFileOfPayload(otherKey), LoadStop::BadPadding, 0, ""},
        {"settings syntax", ConfigFile("{\"Domain\": }"), LoadStop::SettingsSyntax, 11,
         "Invalid value."},
        {"settings array", ConfigFile("[]"), LoadStop::SettingsNotObject, 0, ""},
        {"no domain", ConfigFile("{}"), LoadStop::NoDomain, 0, ""},
        {"domain number", ConfigFile("{\"Domain\": 1}"), LoadStop::DomainNotString, 0, ""},
        // A syntax error after everything the reader takes is still a syntax error.
        {"syntax after the payload", ConfigFileOfPayload(payload) + " [1,}", LoadStop::OuterSyntax,
         ConfigFileOfPayload(payload).size() + 1,
         "The document root must not be followed by other values."},
        {"syntax at the end", "{\"Velmora\": \"" + payload + "\", \"x\": [1,}",
         LoadStop::OuterSyntax, payload.size() + 24, "Invalid value."},
        {"settings syntax at the end",
         ConfigFile(R"({"Domain": "d", "HomeForShow": {"Base": "b"}, "x": [1,})"),
         LoadStop::SettingsSyntax, 54, "Invalid value."},
    };
    for (const StopCase& stopCase : cases) {
        // A fresh configuration for each row, or a domain stored by an earlier one could still be
        // there when the next stop is checked.
        AgentConfig config = AgentConfig::Empty();
        const LoadReport report = config.ReadConfigContentWithReport(stopCase.configFile);
        EXPECT_EQ(report.stop, stopCase.stop) << stopCase.name;
        // Report and configuration must agree: every domain stored here is non-empty, so an empty
        // one means that nothing was stored.
        EXPECT_EQ(report.Stored(), !config.GetDomain().empty()) << stopCase.name;
        EXPECT_EQ(report.parseError.message, stopCase.errorMessage) << stopCase.name;
        if (*stopCase.errorMessage != '\0') {
            EXPECT_EQ(report.parseError.offset, stopCase.errorOffset) << stopCase.name;
        }
    }
    const LoadReport stored =
        AgentConfig::Empty().ReadConfigContentWithReport(ConfigFileOfPayload(payload));
    EXPECT_EQ(stored.payload, payload);
    EXPECT_EQ(stored.cipherSize % 16, 0u);
    // Padding always adds 1 to 16 bytes, so the cipher text is the plain length rounded down to
    // whole blocks plus one more: 52 bytes of settings give 48 + 16 = 64. A length that is already
    // a multiple of 16 gains a full block.
    EXPECT_EQ(stored.cipherSize, DecryptText(payload).size() / 16 * 16 + 16);
    EXPECT_EQ(stored.settings, kSettings);
}

// A document that fails tells nothing of its sections, however many it got through first.
TEST(LoadReport, SettingsThatFailTellNoSection) {
    for (const char* text : {R"({"Domain": "d", "ProdutctIds": {"English": 1}, "HomeForShow": {},)"
                             R"( "Customs": [{"key": "K"}], "Agent": {"Base": []}, "x": [1,})",
                             R"({"ProdutctIds": {"English": 1}, "HomeForShow": {"Base": "b"}})",
                             R"({"HomeForShow": {"Base": "b"}, "Domain": null})"}) {
        AgentConfig config = AgentConfig::Empty();
        const LoadReport report = config.ReadSettingsWithReport(text);
        EXPECT_FALSE(report.Stored()) << text;
        EXPECT_TRUE(report.entries.empty()) << text;
        // Some of these sections are in the text and still count as Missing, because nothing is
        // kept unless the document passes as a whole.
        for (const SectionState state :
             {report.productIds, report.homeForShow, report.customs, report.agent}) {
            EXPECT_EQ(state, SectionState::Missing) << text;
        }
        EXPECT_EQ(config.GetProductIdByLanguage("English"), 0) << text;
        EXPECT_EQ(config.GetHomeForShowByLanguage("Base"), "") << text;
    }
}

TEST(LoadReport, TellsTheTextModeCutAndThePayloadCut) {
    const std::string file = ConfigFile(kSettings);
    struct CutCase {
        std::string content;
        bool cut;
        std::size_t offset;
        char byte;
    };
    // A NUL or 0x1A, the end-of-file mark of Windows text mode, ends the file, and the earlier of
    // the two is reported. The last row starts with CR and LF, and its offset is two higher: it
    // counts the bytes of the file as given, although the CR is dropped from outerText.
    const CutCase cases[] = {
        {file, false, file.size(), '\0'},
        {file + "\x1A tail", true, file.size(), '\x1A'},
        {file + std::string(1, '\0') + "\x1A", true, file.size(), '\0'},
        {"\r\n" + file + "\x1A" + std::string(1, '\0'), true, file.size() + 2, '\x1A'},
    };
    for (const CutCase& cutCase : cases) {
        const LoadReport report = AgentConfig::Empty().ReadConfigContentWithReport(cutCase.content);
        EXPECT_TRUE(report.Stored());
        EXPECT_EQ(report.cut.cut, cutCase.cut);
        if (cutCase.cut) {
            EXPECT_EQ(report.cut.offset, cutCase.offset);
            EXPECT_EQ(report.cut.byte, cutCase.byte);
        }
        EXPECT_EQ(report.outerText.find('\r'), std::string::npos);
    }
    // The doubled backslash leaves a JSON escape in the file, so the NUL appears only once the
    // string is parsed. It therefore passes the file's cut and ends the payload instead, and the
    // part before it still decrypts.
    const LoadReport nul = AgentConfig::Empty().ReadConfigContentWithReport(
        ConfigFileOfPayload(EncryptText(kSettings) + "\\u0000tail"));
    EXPECT_TRUE(nul.payloadCut);
    EXPECT_TRUE(nul.Stored());
}

TEST(LoadReport, TellsWhatBecameOfEveryEntry) {
    AgentConfig config = AgentConfig::Empty();
    // Each section mixes good and bad entries, to show that a bad one is reported and passed over
    // while its section still counts as Read.
    const LoadReport report = config.ReadSettingsWithReport(R"({
      "Domain": "d",
      "ProdutctIds": {"English": 1, "German": "2"},
      "HomeForShow": {"Base": "b", "French": 3},
      "Customs": [{"key": "K", "Parameter": "p"}, 1, {"Parameter": "p"}, {"key": "L"}],
      "Agent": {"German": "x", "Base": [{"key": "Buy", "address": "a"}, {"key": "Home"}]}
    })");
    ASSERT_TRUE(report.Stored());
    EXPECT_EQ(report.productIds, SectionState::Read);
    EXPECT_EQ(report.homeForShow, SectionState::Read);
    EXPECT_EQ(report.customs, SectionState::Read);
    EXPECT_EQ(report.agent, SectionState::Read);
    struct Expected {
        SettingsSection section;
        const char* language;
        // Position in the array, bad entries included: "L" is 3 although 1 and 2 were refused. It
        // starts at 0 for each language of Agent, and stays 0 in the sections that are objects of
        // languages.
        std::size_t index;
        const char* key;
        EntryOutcome outcome;
    };
    const Expected expected[] = {
        {SettingsSection::ProductIds, "English", 0, "", EntryOutcome::Stored},
        {SettingsSection::ProductIds, "German", 0, "", EntryOutcome::NotInteger},
        {SettingsSection::HomeForShow, "Base", 0, "", EntryOutcome::Stored},
        {SettingsSection::HomeForShow, "French", 0, "", EntryOutcome::NotString},
        {SettingsSection::Customs, "", 0, "K", EntryOutcome::Stored},
        {SettingsSection::Customs, "", 1, "", EntryOutcome::NotObject},
        {SettingsSection::Customs, "", 2, "", EntryOutcome::NoKey},
        {SettingsSection::Customs, "", 3, "L", EntryOutcome::NoValue},
        {SettingsSection::Agent, "German", 0, "", EntryOutcome::NotArray},
        {SettingsSection::Agent, "Base", 0, "Buy", EntryOutcome::Stored},
        {SettingsSection::Agent, "Base", 1, "Home", EntryOutcome::NoValue},
    };
    ASSERT_EQ(report.entries.size(), sizeof expected / sizeof expected[0]);
    for (std::size_t i = 0; i < report.entries.size(); ++i) {
        const EntryReport& entry = report.entries[i];
        EXPECT_EQ(entry.section, expected[i].section) << i;
        EXPECT_EQ(entry.language, expected[i].language) << i;
        EXPECT_EQ(entry.index, expected[i].index) << i;
        EXPECT_EQ(entry.key, expected[i].key) << i;
        EXPECT_EQ(entry.outcome, expected[i].outcome) << i;
    }

    // Present but of another type is WrongType, and null counts as present; only a name that does
    // not occur is Missing. A number for ProdutctIds is not an error but Single, one id for all
    // languages.
    const LoadReport sections = AgentConfig::Empty().ReadSettingsWithReport(
        R"({"Domain": "d", "ProdutctIds": 7, "HomeForShow": [], "Agent": null})");
    EXPECT_EQ(sections.productIds, SectionState::Single);
    EXPECT_EQ(sections.homeForShow, SectionState::WrongType);
    EXPECT_EQ(sections.customs, SectionState::Missing);
    EXPECT_EQ(sections.agent, SectionState::WrongType);
}

}  // namespace

// One rule tells a configuration file from a plain settings document, and every command
// follows it: check's verdict and the file that preview and open resolve against agree.
#include <gtest/gtest.h>

#include <string>

#include "check.h"
#include "crypto/payloadcipher.h"
#include "loadedfile.h"
#include "support/workedexample.h"

namespace {

struct KindCase {
    const char* name;
    std::string content;
    tool::DocumentKind kind;
    bool stored;
};

TEST(LoadedFile, CheckAndPreviewTellTheKindAlike) {
    const std::string payload = EncryptText(testsupport::kWorkedExampleSettings);
    const KindCase cases[] = {
        {"payload member", "{\"Velmora\": \"" + payload + "\"}", tool::DocumentKind::ConfigFile,
         true},
        {"payload member in another case", "{\"velmora\": \"" + payload + "\"}",
         tool::DocumentKind::ConfigFile, false},
        {"payload member misspelled", "{\"Velmroa\": \"" + payload + "\"}",
         tool::DocumentKind::ConfigFile, false},
        {"payload not a string", "{\"Velmora\": 1}", tool::DocumentKind::ConfigFile, false},
        {"byte-order mark", "\xEF\xBB\xBF{\"Velmora\": \"" + payload + "\"}",
         tool::DocumentKind::ConfigFile, false},
        {"plain settings", testsupport::kWorkedExampleSettings, tool::DocumentKind::Settings, true},
        {"empty object", "{}", tool::DocumentKind::Settings, false},
        {"no JSON", "Velmora", tool::DocumentKind::Settings, false},
    };
    for (const KindCase& kindCase : cases) {
        SCOPED_TRACE(kindCase.name);
        const tool::LoadedFile file = tool::LoadFile(kindCase.content);
        EXPECT_EQ(file.kind, kindCase.kind);
        EXPECT_EQ(tool::CheckFile(kindCase.content).kind, kindCase.kind);
        EXPECT_EQ(file.report.Stored(), kindCase.stored);
        EXPECT_EQ(file.config.GetDomain(), kindCase.stored ? "linkhost" : "");
    }
}

}  // namespace

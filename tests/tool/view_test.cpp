// velmora view prints the settings a file holds: a QNConfig.json's decrypted, a settings
// document as it is; a file without a payload that decrypts is a failure that says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands.h"
#include "runtool.h"
#include "support/tempdir.h"
#include "support/workedexample.h"

namespace {

TEST(View, PrintsTheSettingsAFileHolds) {
    testsupport::TempDir directory;
    const std::string strSettings = testsupport::kWorkedExampleSettings;
    const struct {
        const char* name;
        std::string content;
        int status;
        std::string out;
        const char* err;  // how the complaint ends; empty for none
    } cases[] = {
        {"QNConfig.json", testsupport::ConfigFile(strSettings), tool::kExitSuccess, strSettings,
         ""},
        {"settings.json", strSettings, tool::kExitSuccess, strSettings, ""},
        {"empty-payload.json", testsupport::ConfigFile(""), tool::kExitSuccess, "", ""},
        {"not-base64.json", "{\"Velmora\": \"AAAA\"}", tool::kExitFailure, "",
         "does not decrypt with this build's key and IV; velmora check tells why\n"},
        {"number.json", "{\"Velmora\": 7}", tool::kExitFailure, "", "velmora check tells why\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        directory.WriteFile(c.name, c.content);
        const tooltest::Outcome outcome =
            tooltest::Velmora({"view", directory.Path(c.name).string()});
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_EQ(outcome.out, c.out);
        const std::string strErrEnd = c.err;
        EXPECT_EQ(outcome.err.size() >= strErrEnd.size() &&
                      outcome.err.compare(outcome.err.size() - strErrEnd.size(), strErrEnd.size(),
                                          strErrEnd) == 0,
                  true)
            << outcome.err;
        EXPECT_EQ(strErrEnd.empty(), outcome.err.empty()) << outcome.err;
    }
    // Nothing but the files themselves is in the directory: view wrote none.
    std::size_t nEntries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
        static_cast<void>(entry);
        ++nEntries;
    }
    EXPECT_EQ(nEntries, 5u);
}

TEST(View, PrintsWhatDecryptPrints) {
    testsupport::TempDir directory;
    directory.WriteFile("QNConfig.json",
                        testsupport::ConfigFile(testsupport::kWorkedExampleSettings));
    const std::string strPath = directory.Path("QNConfig.json").string();
    EXPECT_EQ(tooltest::Velmora({"view", strPath}).out,
              tooltest::Velmora({"decrypt", strPath}).out);
}

}  // namespace

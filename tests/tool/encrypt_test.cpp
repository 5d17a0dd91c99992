// encrypt takes a plain settings document: a file that is already a configuration file is
// refused with what it is, and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands.h"
#include "runtool.h"
#include "support/tempdir.h"
#include "support/workedexample.h"

namespace {

// Runs encrypt on a table of inputs that must all be refused with the same message, then on a
// plain settings document, which shows that the refusal depends on the content.
TEST(Encrypt, RefusesAFileThatIsAlreadyAConfigurationFile) {
    testsupport::TempDir directory;
    const std::string strConfig = testsupport::ConfigFile(testsupport::kWorkedExampleSettings);
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"encrypted", strConfig},
        {"encrypted with --force", strConfig},
        {"payload member misspelled", "{\"Velmroa\": \"\"}"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        directory.WriteFile("QNConfig.json", item.content);
        const std::string strInput = directory.Path("QNConfig.json").string();
        const std::string strOutput = directory.Path("out.json").string();
        std::vector<std::string> arguments = {"encrypt", strInput, "-o", strOutput};
        // The case's name decides its arguments: "encrypted with --force" contains the option, so
        // renaming that case can silently drop it.
        if (std::string(item.name).find("--force") != std::string::npos) {
            arguments.push_back("--force");
        }
        const tooltest::Outcome outcome = tooltest::Velmora(arguments);
        EXPECT_EQ(outcome.status, tool::kExitFailure);
        // The whole message is compared, so the misspelled "Velmroa" member must be reported
        // exactly as the real configuration is.
        EXPECT_EQ(outcome.err, "velmora: " + strInput +
                                   ": is already a configuration file (encrypted); encrypt takes "
                                   "a plain settings document, such as velmora decrypt writes\n");
        // The directory is shared by the cases, so an output left by one would fail the later ones
        // too.
        EXPECT_FALSE(std::filesystem::exists(directory.Path("out.json")));
    }
    // The settings themselves are encrypted.
    directory.WriteFile("settings.json", testsupport::kWorkedExampleSettings);
    // Without -o the result arrives in plain.out.
    const tooltest::Outcome plain =
        tooltest::Velmora({"encrypt", directory.Path("settings.json").string(), "--force"});
    EXPECT_EQ(plain.status, tool::kExitSuccess) << plain.err;
    // Searching back from position 0 can match only at the start, making this a prefix check.
    EXPECT_EQ(plain.out.rfind("{\"Velmora\": \"", 0), 0u) << plain.out;
}

}  // namespace

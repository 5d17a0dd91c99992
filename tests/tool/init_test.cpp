// velmora init writes starting settings that name every member of the format and pass velmora
// check without a finding, plain or encrypted, and never replaces a file without --force.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands.h"
#include "runtool.h"
#include "support/tempdir.h"

namespace {

using tooltest::Outcome;
using tooltest::Velmora;

// velmora check's verdict on the file: no finding at all.
void ExpectNoFinding(const std::filesystem::path& path) {
    const Outcome check = Velmora({"check", path.string()});
    EXPECT_EQ(check.status, tool::kExitSuccess) << check.out << check.err;
    EXPECT_EQ(check.out, path.string() + ": no findings\n");
}

TEST(Init, WritesSettingsThatCheckPasses) {
    testsupport::TempDir directory;
    const struct {
        const char* name;
        std::vector<std::string> arguments;  // FILE stands for the file written
        bool standardOutput;
        bool encrypted;
    } cases[] = {
        {"standard output", {"init"}, true, false},
        {"dash", {"init", "-"}, true, false},
        {"file", {"init", "FILE"}, false, false},
        {"encrypted to standard output", {"init", "--encrypt"}, true, true},
        {"encrypted file", {"init", "FILE", "--encrypt"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = directory.Path(std::string(c.name) + ".json");
        std::vector<std::string> arguments;
        for (const std::string& argument : c.arguments) {
            arguments.push_back(argument == "FILE" ? file.string() : argument);
        }
        const Outcome outcome = Velmora(arguments);
        ASSERT_EQ(outcome.status, tool::kExitSuccess) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        if (c.standardOutput) {
            directory.WriteFile(file.filename().string(), outcome.out);
        } else {
            EXPECT_EQ(outcome.out, "");
        }
        ExpectNoFinding(file);
        const std::string strWritten = directory.ReadFile(file.filename().string());
        EXPECT_EQ(strWritten.rfind("{\"Velmora\": ", 0) == 0, c.encrypted) << strWritten;
        // Encrypted or not, the settings are the same.
        EXPECT_EQ(Velmora({"view", file.string()}).out, tool::StartingSettings());
    }
}

TEST(Init, NamesEveryMemberAndExplainsIt) {
    const std::string strSettings = Velmora({"init"}).out;
    const std::string strHelp = Velmora({"init", "--help"}).out;
    for (const char* member : {"\"Domain\"", "\"ProdutctIds\"", "\"HomeForShow\"", "\"Customs\"",
                               "\"Agent\"", "\"Base\"", "\"key\"", "\"Parameter\"", "\"address\"",
                               "\"Forum\"", "\"Disable\"", "\"SUpport\""}) {
        EXPECT_NE(strSettings.find(member), std::string::npos) << member;
    }
    // The help explains each member on a line of its own.
    for (const char* member : {"\n  Domain ", "\n  ProdutctIds ", "\n  HomeForShow ",
                               "\n  Customs ", "\n  Agent ", "Disable", "\"Base\""}) {
        EXPECT_NE(strHelp.find(member), std::string::npos) << member;
    }
}

TEST(Init, LeavesAnExistingFileUnlessForced) {
    testsupport::TempDir directory;
    directory.WriteFile("settings.json", "mine");
    const std::string strPath = directory.Path("settings.json").string();
    for (const bool bEncrypt : {false, true}) {
        std::vector<std::string> arguments = {"init", strPath};
        if (bEncrypt) {
            arguments.push_back("--encrypt");
        }
        const Outcome refused = Velmora(arguments);
        EXPECT_EQ(refused.status, tool::kExitFailure);
        EXPECT_EQ(refused.err, "velmora: init: " + strPath +
                                   ": exists already and is left as it is (--force replaces it)\n");
        EXPECT_EQ(directory.ReadFile("settings.json"), "mine");
    }
    const Outcome forced = Velmora({"init", strPath, "--force"});
    EXPECT_EQ(forced.status, tool::kExitSuccess) << forced.err;
    EXPECT_EQ(directory.ReadFile("settings.json"), tool::StartingSettings());
}

}  // namespace

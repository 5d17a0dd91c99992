// The man page made from the tool's help reads without a warning from groff, and tells every
// command the tool lists, with its usage and options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "runtool.h"
#include "shelltool.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using tooltest::ReadAll;
using tooltest::ShellQuote;

// Beside the tool's bin directory, as the build and an installation lay them out.
const fs::path kInstallRoot = fs::path(VELMORA_TOOL_PATH).parent_path().parent_path();

// The standard output of a shell command, and its status.
std::string Shell(const std::string& command, const testsupport::TempDir& directory,
                  std::string* err = nullptr) {
    const fs::path out = directory.Path("out");
    const fs::path errPath = directory.Path("err");
    const int iStatus = std::system((command + " >" + ShellQuote(out.string()) + " 2>" +
                                     ShellQuote(errPath.string()) + " </dev/null")
                                        .c_str());
    EXPECT_EQ(iStatus, 0) << command << ReadAll(errPath);
    if (err != nullptr) {
        *err = ReadAll(errPath);
    }
    return ReadAll(out);
}

TEST(ManPage, ReadsWithoutWarningsAndTellsEveryCommand) {
    testsupport::TempDir directory;
    const fs::path page = kInstallRoot / "share/man/man1/velmora.1";
    ASSERT_TRUE(fs::is_regular_file(page)) << page;
    // Every warning groff knows (-ww) is told on standard error; -z formats without output.
    std::string strWarnings;
    Shell("groff -man -Tutf8 -ww -z " + ShellQuote(page.string()), directory, &strWarnings);
    EXPECT_EQ(strWarnings, "");
    // Plain ASCII without overstriking, as a test reads it.
    const std::string strShown =
        Shell("groff -man -Tascii -P-cbu " + ShellQuote(page.string()), directory);
    EXPECT_NE(strShown.find("VELMORA(1)"), std::string::npos) << strShown;
    EXPECT_NE(strShown.find("velmora - writes, reads, checks"), std::string::npos) << strShown;
    const std::vector<std::string> commands = tooltest::ListedCommands();
    ASSERT_GE(commands.size(), 11u);
    for (const std::string& command : commands) {
        EXPECT_NE(strShown.find("Usage: velmora " + command + " "), std::string::npos) << command;
        // Its options as its help names them, minus signs and all.
        const std::string strHelp =
            Shell(ShellQuote(VELMORA_TOOL_PATH) + " " + command + " --help", directory);
        std::istringstream lines(strHelp);
        for (std::string strLine; std::getline(lines, strLine);) {
            // groff fills its own indent: each line is found from its first word on.
            const std::size_t posText = strLine.find_first_not_of(' ');
            if (posText != std::string::npos) {
                EXPECT_NE(strShown.find(strLine.substr(posText)), std::string::npos)
                    << command << ": " << strLine;
            }
        }
    }
}

}  // namespace

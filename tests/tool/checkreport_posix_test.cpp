// velmora check on a real terminal (script gives it one): colours there unless NO_COLOR is set
// or --color says otherwise, none into a pipe or a file, and nothing from the file reaches the
// terminal raw.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "shelltool.h"
#include "support/tempdir.h"

namespace {

using tooltest::ReadAll;
using tooltest::ShellQuote;

class CheckOnTerminal : public testing::Test {
protected:
    // What the terminal (or, without one, the file standard output went to) shows of the tool
    // run with the environment settings and arguments.
    std::string Shown(const std::string& environment, const std::string& arguments, bool terminal) {
        const std::string strTool = "env -u NO_COLOR " + environment + " " +
                                    ShellQuote(VELMORA_TOOL_PATH) + " check " + arguments;
        const std::string strOut = ShellQuote(m_dir.Path("shown").string());
        const std::string strCommand =
            terminal ? "script -qec " + ShellQuote(strTool) + " /dev/null </dev/null >" + strOut
                     : strTool + " >" + strOut + " 2>&1 </dev/null";
        const int iRaw = std::system(strCommand.c_str());
        EXPECT_TRUE(WIFEXITED(iRaw)) << strCommand;
        return ReadAll(m_dir.Path("shown"));
    }

    testsupport::TempDir m_dir;
};

TEST_F(CheckOnTerminal, ColoursOnATerminalUnlessToldNot) {
    m_dir.WriteFile("s.json", "{\"Domain\": \"https://a.example.com\",}");
    const std::string strFile = ShellQuote(m_dir.Path("s.json").string());
    const std::string strReport = m_dir.Path("report.txt").string();
    const struct {
        const char* environment;
        std::string arguments;
        bool terminal;
        bool coloured;
    } kCases[] = {
        {"", strFile, true, true},
        {"NO_COLOR=1", strFile, true, false},
        {"NO_COLOR=", strFile, true, true},  // set but empty counts as not set
        {"NO_COLOR=1", strFile + " --color always", true, true},
        {"", strFile + " --color never", true, false},
        {"", strFile, false, false},
        {"", strFile + " --color always", false, true},
        {"", strFile + " -o " + ShellQuote(strReport), true, false},
    };
    for (const auto& item : kCases) {
        SCOPED_TRACE(std::string(item.environment) + " " + item.arguments +
                     (item.terminal ? " on a terminal" : ""));
        std::string strShown = Shown(item.environment, item.arguments, item.terminal);
        if (item.arguments.find(" -o ") != std::string::npos) {
            strShown = ReadAll(strReport);
        }
        EXPECT_NE(strShown.find("[json-syntax]"), std::string::npos) << strShown;
        EXPECT_EQ(strShown.find("\x1b[1;31merror:\x1b[0m") != std::string::npos, item.coloured)
            << strShown;
        EXPECT_EQ(strShown.find('\x1b') != std::string::npos, item.coloured) << strShown;
    }
}

// A file's escape sequences, bells and carriage returns arrive as text.
TEST_F(CheckOnTerminal, NothingFromTheFileReachesTheTerminalRaw) {
    m_dir.WriteFile("s.json", "{\"Domain\": \"\x1b]0;pwned\x07\x1b[2J\rx\", \"\xe2\x80\xae\": 1,}");
    const std::string strShown =
        Shown("", ShellQuote(m_dir.Path("s.json").string()) + " --color never", true);
    EXPECT_NE(strShown.find("\\x1B]0;pwned\\x07\\x1B[2J\\x0Dx"), std::string::npos) << strShown;
    EXPECT_EQ(strShown.find('\x1b'), std::string::npos) << strShown;
    EXPECT_EQ(strShown.find('\x07'), std::string::npos) << strShown;
    EXPECT_EQ(strShown.find("\xe2\x80\xae"), std::string::npos) << strShown;
}

}  // namespace

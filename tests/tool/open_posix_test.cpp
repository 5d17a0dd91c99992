// `velmora open` when the opener cannot be started: a failure with its reason, never "opened".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "shelltool.h"
#include "support/tempdir.h"

namespace {

using tooltest::ReadAll;
using tooltest::ShellQuote;

TEST(ToolOpenTest, FailsWithTheReasonWhenTheOpenerCannotBeStarted) {
    testsupport::TempDir dir;
    dir.WriteFile("settings.json",
                  ReadAll(std::filesystem::path(VELMORA_EXAMPLES_DIR) / "settings.json"));
    dir.WriteFile("interpreter", "#!/bin/sh\n");  // no exec bit
    const std::string strAddress = "https://www.example.com/go?pid=1002&a=dp&v=";
    struct Case {
        const char* opener;  // the text of xdg-open; null: there is none
        std::string reason;
    };
    const Case kCases[] = {
        {nullptr, "the opener, or a program it needs, was not found (error 2)"},
        {"echo not a program\n", "the opener is no program the system can run (error 11)"},
        {"#!INTERPRETER\n", "the opener, or a program it needs, may not be run (error 5)"},
    };
    int nCase = 0;
    for (const Case& c : kCases) {
        const std::string strBin = "bin" + std::to_string(nCase++);
        dir.MakeDirectories(strBin);
        if (c.opener != nullptr) {
            std::string strText = c.opener;
            const std::size_t nAt = strText.find("INTERPRETER");
            if (nAt != std::string::npos) {
                strText.replace(nAt, 11, dir.Path("interpreter").string());
            }
            dir.WriteFile(strBin + "/xdg-open", strText);
            ASSERT_EQ(chmod(dir.Path(strBin + "/xdg-open").c_str(), 0755), 0);
        }
        const std::string strCommand =
            "PATH=" + ShellQuote(dir.Path(strBin).string()) + " " + ShellQuote(VELMORA_TOOL_PATH) +
            " open " + ShellQuote(dir.Path("settings.json").string()) +
            " --lcid 0x0407 --link LinkProduct >" + ShellQuote(dir.Path("out").string()) + " 2>" +
            ShellQuote(dir.Path("err").string()) + " </dev/null";
        const int iRaw = std::system(strCommand.c_str());
        ASSERT_TRUE(WIFEXITED(iRaw)) << c.reason;
        EXPECT_EQ(WEXITSTATUS(iRaw), 1) << c.reason;
        EXPECT_EQ(ReadAll(dir.Path("out")).find("opened"), std::string::npos) << c.reason;
        EXPECT_EQ(ReadAll(dir.Path("err")), "velmora: the opener could not be started for " +
                                                strAddress + ": " + c.reason + "\n");
    }
}

}  // namespace

// `velmora open` waits a bounded time for the opener and tells what it reported: a failure
// is a failure, and only a start is called a hand-over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "public/textconversion.h"
#include "shelltool.h"
#include "shopsettings.h"
#include "support/tempdir.h"

namespace {

using tooltest::ReadAll;
using tooltest::ShellQuote;

struct OpenRun {
    int status;
    std::string out;
    std::string err;
    std::string argument;  // what the opener received, one line
};

// Runs `velmora open SETTINGS ARGUMENTS` with an xdg-open that records its argument and ends
// with exitStatus.
OpenRun OpenWith(const testsupport::TempDir& dir, const std::string& settings,
                 const std::string& arguments, int exitStatus) {
    dir.WriteFile("settings.json", settings);
    dir.MakeDirectories("bin");
    dir.WriteFile("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" >" +
                                      ShellQuote(dir.Path("argument").string()) + "\nexit " +
                                      std::to_string(exitStatus) + "\n");
    EXPECT_EQ(chmod(dir.Path("bin/xdg-open").c_str(), 0755), 0);
    const std::string strCommand = "PATH=" + ShellQuote(dir.Path("bin").string()) +
                                   ":/usr/bin:/bin " + ShellQuote(VELMORA_TOOL_PATH) + " open " +
                                   ShellQuote(dir.Path("settings.json").string()) + " " +
                                   arguments + " >" + ShellQuote(dir.Path("out").string()) + " 2>" +
                                   ShellQuote(dir.Path("err").string()) + " </dev/null";
    const int iRaw = std::system(strCommand.c_str());
    EXPECT_TRUE(WIFEXITED(iRaw));
    return {WEXITSTATUS(iRaw), ReadAll(dir.Path("out")), ReadAll(dir.Path("err")),
            ReadAll(dir.Path("argument"))};
}

TEST(ToolOpenerTest, ReportsWhatTheOpenerReported) {
    const std::string strAddress = "https://www.shop.acme.test/buy";
    struct Case {
        int openerStatus;
        int status;
        std::string out;
        std::string err;
    };
    const Case kCases[] = {
        {0, 0, "handed " + strAddress + " to the opener, which reported success\n", ""},
        {2, 1, "",
         "velmora: the opener failed for " + strAddress + ": xdg-open exited with status 2\n"},
        {4, 1, "",
         "velmora: the opener failed for " + strAddress + ": xdg-open exited with status 4\n"},
    };
    for (const Case& c : kCases) {
        testsupport::TempDir dir;
        const OpenRun run =
            OpenWith(dir, tooltest::kShopSettings, "--lcid 0x0409 --link Buy", c.openerStatus);
        EXPECT_EQ(run.status, c.status) << c.openerStatus;
        EXPECT_EQ(run.argument, strAddress) << c.openerStatus;
        EXPECT_EQ(run.out, "0x0409 English: SetLanguage(0x0409) selects it\n" + c.out)
            << c.openerStatus;
        EXPECT_EQ(run.err, c.err) << c.openerStatus;
    }
}

// The opener receives the address through the library's UTF-16 conversion, and open says so.
TEST(ToolOpenerTest, HandsOverTheAddressAsTheLibraryConvertsIt) {
    const std::string strWritten = "https://x.example/\xff\xfe/";
    const std::string strOpened = WideToUtf8(Utf8ToWide(strWritten));
    testsupport::TempDir dir;
    std::string strSettings = tooltest::kShopSettings;
    strSettings.replace(strSettings.find("https://www.shop.acme.test/buy"), 30, strWritten);
    const OpenRun run = OpenWith(dir, strSettings, "--lcid 0x0409 --link Buy", 0);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.argument, strOpened);
    EXPECT_NE(run.out.find("handed " + strOpened + " to the opener"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("velmora: note: the library's UTF-16 conversion changes the address as "
                           "written, https://x.example/\\xFF\\xFE/: the opener receives " +
                           strOpened + "\n"),
              std::string::npos)
        << run.err;
}

}  // namespace

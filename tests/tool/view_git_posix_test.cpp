// velmora view as git's textconv: git diff of two commits of an encrypted QNConfig.json shows
// the lines of the settings that changed, not the payload's.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "shelltool.h"
#include "support/tempdir.h"
#include "support/workedexample.h"

namespace {

using tooltest::ShellQuote;

// Commits the same file twice with different settings encrypted in it, then lets git run the tool
// on both versions and compares what the diff shows.
TEST(ViewAsTextconv, GitDiffShowsTheSettingsThatChanged) {
    testsupport::TempDir directory;
    const std::string strRepository = directory.Path("repository").string();
    directory.MakeDirectories("repository");
    // The two texts differ in one character of the Base address, a against b, so the diff must
    // hold one changed line and keep the Domain line as context.
    const std::string strBefore =
        "{\n  \"Domain\": \"https://www.example.com\",\n"
        "  \"HomeForShow\": {\"Base\": \"https://www.example.com/a\"}\n}\n";
    const std::string strAfter =
        "{\n  \"Domain\": \"https://www.example.com\",\n"
        "  \"HomeForShow\": {\"Base\": \"https://www.example.com/b\"}\n}\n";
    // git reads no configuration of the user's or the system's: only the repository's own.
    const std::string strGit = "HOME=" + ShellQuote(directory.Path().string()) +
                               " GIT_CONFIG_NOSYSTEM=1 git -C " + ShellQuote(strRepository) +
                               " -c user.name=Author -c user.email=author@example.com ";
    // The prefix is repeated because HOME and GIT_CONFIG_NOSYSTEM apply just to the command they
    // precede, not to the one after &&.
    const std::string strCommit = strGit + "add QNConfig.json .gitattributes && " + strGit +
                                  "commit -q -m version >/dev/null";
    // The tool's path is quoted twice: the inner quotes are for the shell that git starts the
    // textconv command with, the outer ones for the shell of std::system, so that git config
    // receives the whole command as one value. The attributes line ties the file name to that diff
    // driver.
    const std::string strSetup = strGit + "init -q && " + strGit + "config diff.velmora.textconv " +
                                 ShellQuote(ShellQuote(VELMORA_TOOL_PATH) + " view") +
                                 " && echo 'QNConfig.json diff=velmora' > " +
                                 ShellQuote(directory.Path("repository/.gitattributes").string());
    // Each step needs the one before it, so a failed command ends the test here instead of showing
    // up later as a puzzling diff.
    ASSERT_EQ(std::system(strSetup.c_str()), 0);
    directory.WriteFile("repository/QNConfig.json", testsupport::ConfigFile(strBefore));
    ASSERT_EQ(std::system(strCommit.c_str()), 0);
    // Overwrites the committed file; the second commit is what makes HEAD~1 exist.
    directory.WriteFile("repository/QNConfig.json", testsupport::ConfigFile(strAfter));
    ASSERT_EQ(std::system(strCommit.c_str()), 0);

    const std::string strDiffPath = directory.Path("diff").string();
    // Plain git diff exits with 0 even when it finds differences, so a nonzero status means that
    // git itself failed. The result goes to a file outside the repository.
    const std::string strDiff = strGit + "diff HEAD~1 HEAD > " + ShellQuote(strDiffPath);
    ASSERT_EQ(std::system(strDiff.c_str()), 0);
    const std::string strShown = tooltest::ReadAll(strDiffPath);
    EXPECT_NE(strShown.find("\n-  \"HomeForShow\": {\"Base\": \"https://www.example.com/a\"}\n"
                            "+  \"HomeForShow\": {\"Base\": \"https://www.example.com/b\"}\n"),
              std::string::npos)
        << strShown;
    // The unchanged line is context, and the payload itself is nowhere.
    EXPECT_NE(strShown.find("\n   \"Domain\": \"https://www.example.com\",\n"), std::string::npos)
        << strShown;
    // The search is case-sensitive: Velmora is the payload's member name in the file, whereas the
    // driver and the tool are spelled in lower case.
    EXPECT_EQ(strShown.find("Velmora"), std::string::npos) << strShown;
}

}  // namespace

// The bash completion made from the tool's help, sourced by bash: commands, each command's
// options and file names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shelltool.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using tooltest::ReadAll;
using tooltest::ShellQuote;

// Going up two levels from the tool leaves the install prefix: /x/bin/velmora gives
// /x/share/bash-completion/completions/velmora.
const fs::path kCompletion = fs::path(VELMORA_TOOL_PATH).parent_path().parent_path() /
                             "share/bash-completion/completions/velmora";

// What bash offers for the words typed so far (the last one being completed), one a line in
// order, from the function the completion registers for velmora.
std::string Offered(const std::string& words, const testsupport::TempDir& directory) {
    // Bash does the splitting, so '' in words becomes an empty last word. The function's name is
    // cut from what complete -p prints after -F. COMP_CWORD is the index of the last word:
    // "velmora ch" has two words, so it is 1. The count is tested because printf with no arguments
    // would still print a blank line.
    const std::string strScript =
        "source " + ShellQuote(kCompletion.string()) + " && words=(" + words +
        ") && function=$(complete -p velmora | sed 's/.*-F \\([^ ]*\\).*/\\1/')"
        " && COMP_WORDS=(\"${words[@]}\") && COMP_CWORD=$(("
        "${#words[@]} - 1)) && $function && "
        "{ [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\\n' \"${COMPREPLY[@]}\"; } | sort";
    const fs::path out = directory.Path("offered");
    // Completion runs inside files, while the output goes beside that directory and so is never
    // offered as a name. The two bash flags keep the user's own startup files out.
    const std::string strCommand = "cd " + ShellQuote(directory.Path("files").string()) +
                                   " && bash --norc --noprofile -c " + ShellQuote(strScript) +
                                   " >" + ShellQuote(out.string());
    EXPECT_EQ(std::system(strCommand.c_str()), 0) << strCommand;
    return ReadAll(out);
}

TEST(Completion, OffersCommandsOptionsAndFileNames) {
    // Stops here if the completion isn't installed, instead of failing again for every case.
    ASSERT_TRUE(fs::is_regular_file(kCompletion)) << kCompletion;
    testsupport::TempDir directory;
    directory.WriteFile("files/QNConfig.json", "{}");
    directory.WriteFile("files/QNConfig.old.json", "{}");
    directory.WriteFile("files/settings.json", "{}");
    // The words are pasted into the script unquoted, so they follow shell syntax. Offers must be
    // listed in the order sort gives, and an unknown command offers nothing.
    const struct {
        const char* words;
        const char* offered;
    } cases[] = {
        {"velmora ch", "check\n"},
        {"velmora ''",
         "check\ndecrypt\ndiff\nedit\nencrypt\nhelp\ninit\nlanguages\nopen\n"
         "preview\nview\n"},
        {"velmora e", "edit\nencrypt\n"},
        {"velmora --", "--help\n--version\n"},
        {"velmora check --",
         "--base\n--color\n--disable\n--fix\n--format\n--help\n--max-warnings\n--output\n"
         "--severity\n"
         "--warnings-as-errors\n"},
        {"velmora init --", "--encrypt\n--force\n--help\n"},
        {"velmora check QN", "QNConfig.json\nQNConfig.old.json\n"},
        {"velmora diff QNConfig.json s", "settings.json\n"},
        {"velmora help vi", "view\n"},
        {"velmora nope --", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Offered(c.words, directory), c.offered) << c.words;
    }
}

}  // namespace

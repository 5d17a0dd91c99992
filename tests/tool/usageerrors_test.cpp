// Every complaint about the command line is one line that starts with velmora: (and the
// command), with status 2; velmora help [COMMAND] prints what velmora [COMMAND] --help does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands.h"
#include "runtool.h"

namespace {

using tooltest::ListedCommands;
using tooltest::Outcome;
using tooltest::Velmora;

// Two passes: a table compares whole messages word for word, then a sweep over ListedCommands
// checks just the shape of the complaint, so a newly listed command is covered without a new row.
TEST(UsageErrors, EveryParserComplaintStartsWithTheToolsName) {
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    // Rows cover missing and surplus positionals, an option without its value, options that
    // exclude each other, a group that needs exactly one, and values outside a set or a range.
    // Those messages end by pointing to velmora help; the last two rows, an unknown option and an
    // unknown command, expect no such ending.
    const Case cases[] = {
        {{}, "velmora: a command is required; velmora help lists them\n"},
        {{"check"}, "velmora: check: FILE is required; velmora help check tells the usage\n"},
        {{"diff", "a"}, "velmora: diff: NEW is required; velmora help diff tells the usage\n"},
        {{"encrypt", "a", "b"},
         "velmora: encrypt: the following argument was not expected: b; velmora help encrypt "
         "tells the usage\n"},
        {{"preview", "x", "--lcid"},
         "velmora: preview: --lcid: 1 required TEXT missing; velmora help preview tells the "
         "usage\n"},
        {{"languages", "--lcid", "1", "Chinese"},
         "velmora: languages: --lcid excludes NAME; velmora help languages tells the usage\n"},
        {{"preview", "x", "--host", "h", "--version", "1"},
         "velmora: preview: --host excludes --version; velmora help preview tells the usage\n"},
        {{"open", "x", "--lcid", "9"},
         "velmora: open: exactly 1 option from [--link,--custom] is required; velmora help open "
         "tells the usage\n"},
        {{"check", "x", "--format", "pdf"},
         "velmora: check: --format: pdf not in {text,json,sarif}; velmora help check tells the "
         "usage\n"},
        {{"check", "x", "--max-warnings", "-3"},
         "velmora: check: --max-warnings: \"-3\" is no count of warnings (a whole number, 0 or "
         "more); velmora help check tells the usage\n"},
        {{"check", "x", "--max-warnings", "many"},
         "velmora: check: --max-warnings: \"many\" is no count of warnings (a whole number, 0 or "
         "more); velmora help check tells the usage\n"},
        {{"check", "--nope", "x"}, "velmora: check: unknown option \"--nope\"\n"},
        {{"nope"}, "velmora: unknown command \"nope\"\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Velmora(c.arguments);
        // A failure prints the argument list, as the loop gives no other sign of which row was
        // run.
        EXPECT_EQ(outcome.status, tool::kExitUsage) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(outcome.err, c.err) << ::testing::PrintToString(c.arguments);
        // A complaint belongs on the error stream alone, so a pipe reading the output gets
        // nothing.
        EXPECT_EQ(outcome.out, "");
    }
    // Every command's own complaint, whatever its parser says, starts the same way.
    for (const std::string& command : ListedCommands()) {
        // The second list gives four positionals and then --lcid without a value. What the parser
        // objects to first may differ between commands, so the text after the prefix is left open.
        for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
                 {command, "--no-such-option"}, {command, "a", "b", "c", "d", "--lcid"}}) {
            const Outcome outcome = Velmora(arguments);
            EXPECT_EQ(outcome.status, tool::kExitUsage) << ::testing::PrintToString(arguments);
            // rfind with position 0 can match only at the start, so a result of 0 means the text
            // begins with the prefix.
            EXPECT_EQ(outcome.err.rfind("velmora: " + command + ": ", 0), 0u) << outcome.err;
            // The first line feed must be the last character, which makes the complaint exactly
            // one line. On an empty text both sides would be npos and agree, but the check above
            // already fails there.
            EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
        }
    }
}

TEST(UsageErrors, HelpPrintsWhatHelpOptionsPrint) {
    const std::vector<std::string> commands = ListedCommands();
    // Without a lower bound, an empty or shortened list would let the loop below pass while
    // comparing little or nothing.
    ASSERT_GE(commands.size(), 9u);
    EXPECT_EQ(Velmora({"help"}).out, Velmora({"--help"}).out);
    for (const std::string& command : commands) {
        const Outcome help = Velmora({"help", command});
        const Outcome option = Velmora({command, "--help"});
        EXPECT_EQ(help.status, tool::kExitSuccess) << command;
        EXPECT_EQ(help.out, option.out) << command;
        // Equal outputs could still both be empty or both be the general help; the usage line
        // proves that the text is about this command.
        EXPECT_NE(help.out.find("Usage: velmora " + command), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "");
    }
}

TEST(UsageErrors, HelpForAnUnknownCommandSaysWhichItLooksLike) {
    // A suggestion is expected just for near misses: chek lacks one letter of check, decrpyt swaps
    // two of decrypt, and nope resembles no command, so its message ends after the quoted name.
    const struct {
        const char* topic;
        const char* err;
    } cases[] = {
        {"nope", "velmora: help: no command is called \"nope\"\n"},
        {"chek", "velmora: help: no command is called \"chek\" (did you mean \"check\"?)\n"},
        {"decrpyt",
         "velmora: help: no command is called \"decrpyt\" (did you mean \"decrypt\"?)\n"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Velmora({"help", c.topic});
        EXPECT_EQ(outcome.status, tool::kExitUsage) << c.topic;
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.out, "");
    }
}

}  // namespace

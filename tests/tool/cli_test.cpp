// The command line in both lanes: help on every command, status 2 for bad usage, and paths
// that begin with a slash taken as paths, not as Windows-style options.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "runtool.h"

namespace {

using tooltest::Outcome;
using tooltest::Velmora;

// The macro has to be a string literal or something else std::string can be built from; wrapping
// it first is what lets + append the file name. The tests below compare printed output with this
// exact spelling of the path.
const std::string kSettings = std::string(VELMORA_EXAMPLES_DIR) + "/settings.json";

TEST(CommandLine, EveryCommandHasHelp) {
    for (const char* command : {"encrypt", "decrypt", "check", "preview", "open", "languages"}) {
        const Outcome outcome = Velmora({command, "--help"});
        EXPECT_EQ(outcome.status, 0) << command;
        EXPECT_NE(outcome.out.find("Usage:"), std::string::npos) << command;
    }
    EXPECT_EQ(Velmora({"--help"}).status, 0);
}

TEST(CommandLine, BadUsageExitsWithTwo) {
    // Each row is a whole argument list, and the empty first row runs the tool with no command at
    // all. Two rows sit just past a limit: "2.5.14.301.7" has five parts, and the last part of
    // "2.5.65536" is one above 65535. Options that exclude each other, such as --lang with --lcid,
    // are refused for being given together.
    const std::vector<std::vector<std::string>> usages = {
        {},
        {"frobnicate"},
        {"check"},
        {"check", kSettings, "extra"},
        {"encrypt", kSettings, "--bogus"},
        {"preview", kSettings, "--format", "pdf"},
        {"preview", kSettings, "--lcid", "German"},
        {"preview", kSettings, "--lcid", "-7"},
        {"preview", kSettings, "--link", "Nothing"},
        {"preview", kSettings, "--link", "10"},
        {"preview", kSettings, "--version", "2.5.14.301.7"},
        {"preview", kSettings, "--version", "2.5.65536"},
        {"preview", kSettings, "--lang", "German", "--lcid", "0x0407"},
        {"preview", kSettings, "--link", "Product", "--custom", "Forum"},
        {"preview", kSettings, "--host", kSettings, "--version", "1.2.3"},
        {"open", kSettings, "--link", "Product"},
        {"open", kSettings, "--lcid", "0x0407"},
        {"languages", "--lcid", "x"},
        {"languages", "--lcid", "7", "German"},
        {"encrypt", kSettings, "-o", ""},
        {"decrypt", kSettings, "--output", ""},
        {"preview", kSettings, "-o", ""},
    };
    for (const std::vector<std::string>& usage : usages) {
        const Outcome outcome = Velmora(usage);
        // Status and stderr are both checked for each row. Adding stdout to the message shows what
        // the tool printed if it accepted the arguments after all.
        EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(usage) << outcome.out;
        EXPECT_FALSE(outcome.err.empty()) << ::testing::PrintToString(usage);
    }
}

TEST(CommandLine, RunsTheNamedCommand) {
    const Outcome clean = Velmora({"check", kSettings});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.out, kSettings + ": no findings\n");
    // A missing file ends with 2 just as bad usage does, so the status alone can't tell the two
    // apart. The full message, with the path echoed, shows that the leading slash was read as part
    // of a file name.
    const Outcome missing = Velmora({"check", "/no/such/dir/QNConfig.json"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "velmora: /no/such/dir/QNConfig.json: no such file\n");
    const Outcome preview =
        Velmora({"preview", kSettings, "--lang", "German", "--link", "Buy", "--format", "json"});
    // A disabled link is a result to report, not a failure, so the status stays 0. The search text
    // has no space after the colon and so depends on compact JSON.
    EXPECT_EQ(preview.status, 0) << preview.err;
    EXPECT_NE(preview.out.find("\"outcome\":\"disabled\""), std::string::npos) << preview.out;
}

}  // namespace

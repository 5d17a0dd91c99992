// The command line helps the author who mistypes: unknown commands and options with the name
// they look like, the tool's version, the forms of a host version, language names found by a
// word, and host paths that name no file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "runtool.h"
#include "support/tempdir.h"

namespace {

using tooltest::Outcome;
using tooltest::Velmora;

const std::string kSettings = std::string(VELMORA_EXAMPLES_DIR) + "/settings.json";

TEST(CommandLineUsage, UnknownNamesAreToldWithTheNameTheyLookLike) {
    // The tool runs once for each case, and the whole of stderr must match, down to the closing
    // newline.
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    // The rows cover a dropped letter (enrypt), swapped letters (decrpyt), letter case alone
    // (CHECK) and two edits (prevue to preview: u becomes i, and w is added). "frobnicate" and
    // "--everything" resemble nothing and get no suggestion. In "--fromat=json" only the part
    // before the equals sign is reported as the name. A command's name stands in the message when
    // its option is wrong, but not for "--verison", which follows no command.
    const Case cases[] = {
        {{"enrypt", "s.json"}, "velmora: unknown command \"enrypt\" (did you mean \"encrypt\"?)\n"},
        {{"decrpyt", "s.json"},
         "velmora: unknown command \"decrpyt\" (did you mean \"decrypt\"?)\n"},
        {{"CHECK", "s.json"}, "velmora: unknown command \"CHECK\" (did you mean \"check\"?)\n"},
        {{"langauges"}, "velmora: unknown command \"langauges\" (did you mean \"languages\"?)\n"},
        {{"prevue", kSettings},
         "velmora: unknown command \"prevue\" (did you mean \"preview\"?)\n"},
        {{"frobnicate"}, "velmora: unknown command \"frobnicate\"\n"},
        {{"preview", kSettings, "--fromat", "json"},
         "velmora: preview: unknown option \"--fromat\" (did you mean \"--format\"?)\n"},
        {{"preview", kSettings, "--fromat=json"},
         "velmora: preview: unknown option \"--fromat\" (did you mean \"--format\"?)\n"},
        {{"open", kSettings, "--lcid", "9", "--lnk", "1"},
         "velmora: open: unknown option \"--lnk\" (did you mean \"--link\"?)\n"},
        {{"encrypt", kSettings, "--froce"},
         "velmora: encrypt: unknown option \"--froce\" (did you mean \"--force\"?)\n"},
        {{"decrypt", kSettings, "--ouput", "x"},
         "velmora: decrypt: unknown option \"--ouput\" (did you mean \"--output\"?)\n"},
        {{"--verison"}, "velmora: unknown option \"--verison\" (did you mean \"--version\"?)\n"},
        {{"preview", kSettings, "--everything"},
         "velmora: preview: unknown option \"--everything\"\n"},
        // One letter is one slip from every other: nothing is suggested.
        {{"languages", "-x"}, "velmora: languages: unknown option \"-x\"\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Velmora(c.arguments);
        EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(outcome.err, c.err) << ::testing::PrintToString(c.arguments);
    }
}

TEST(CommandLineUsage, KnownNamesKeepTheParsersComplaint) {
    // Every name is right: what is wrong is said as before, with no unknown name invented.
    const std::vector<std::vector<std::string>> usages = {
        {"check"},
        {"preview", kSettings, "--lcid", "-7"},
        {"preview", kSettings, "--format", "pdf"},
        {"open", kSettings, "--link", "Product"},
    };
    for (const std::vector<std::string>& usage : usages) {
        const Outcome outcome = Velmora(usage);
        EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(usage);
        EXPECT_FALSE(outcome.err.empty()) << ::testing::PrintToString(usage);
        // The word is searched for in the whole of stderr, not just at its start. An examples path
        // containing "unknown" would therefore fail here too if a message echoed it.
        EXPECT_EQ(outcome.err.find("unknown"), std::string::npos) << outcome.err;
    }
}

TEST(CommandLineUsage, VersionIsTheProjects) {
    const Outcome outcome = Velmora({"--version"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The literals around the macro are joined at compile time, so VELMORA_PROJECT_VERSION must
    // itself expand to a quoted string. The comparison is exact: one line and nothing else.
    EXPECT_EQ(outcome.out, "velmora " VELMORA_PROJECT_VERSION "\n");
    EXPECT_EQ(outcome.err, "");
}

TEST(CommandLineUsage, HostVersionsAsAVersionResourceShowsThem) {
    struct Case {
        const char* text;
        const char* composed;  // what addresses carry; null for a refused text
    };
    const Case cases[] = {
        {"2.5.14", "2.5.14"},    {"2.5.14.301", "2.5.14"},
        {"2.5", "2.5.0"},        {"7", "7.0.0"},
        {"0.0.0.0", "0.0.0"},    {"65535.65535.65535.65535", "65535.65535.65535"},
        {"02.05.014", "2.5.14"}, {"2.5.14.301.7", nullptr},
        {"2.5.65536", nullptr},  {"2..5", nullptr},
        {".2.5", nullptr},       {"2.5.", nullptr},
        {"2.5.-1", nullptr},     {"2.5.x", nullptr},
        {"", nullptr},           {"2.5.14 ", nullptr},
        {"1000000", nullptr},    {"+2.5", nullptr},
    };
    // Language and link stay the same for every row, so a different outcome can come only from the
    // version text.
    for (const Case& c : cases) {
        const Outcome outcome = Velmora(
            {"preview", kSettings, "--version", c.text, "--lang", "German", "--link", "Product"});
        if (c.composed == nullptr) {
            EXPECT_EQ(outcome.status, 2) << c.text << outcome.out;
            EXPECT_NE(outcome.err.find(" is no product version"), std::string::npos)
                << c.text << outcome.err;
            // Leaving here is required: the check below joins composed to a std::string, which is
            // undefined behaviour for a null pointer.
            continue;
        }
        EXPECT_EQ(outcome.status, 0) << c.text << outcome.err;
        EXPECT_NE(outcome.out.find(std::string("&v=") + c.composed + "\n"), std::string::npos)
            << c.text << outcome.out;
    }
}

TEST(CommandLineUsage, LanguagesFindsTheNamesThatHoldAWord) {
    // LCIDs 0x0804 and 0x0404 are Chinese by Windows' own table.
    const Outcome chinese = Velmora({"languages", "Chinese"});
    // Stops the test on failure, since the checks that follow all read this output.
    ASSERT_EQ(chinese.status, 0) << chinese.err;
    EXPECT_NE(chinese.out.find("0x0804"), std::string::npos) << chinese.out;
    EXPECT_NE(chinese.out.find("0x0404"), std::string::npos) << chinese.out;
    EXPECT_NE(chinese.out.find("Chinese (Simplified)\n"), std::string::npos);
    EXPECT_NE(chinese.out.find("Chinese (Traditional)\n"), std::string::npos);
    // Letter case doesn't matter to the search, and the rows show the listed names rather than the
    // word as typed, so both outputs are identical.
    EXPECT_EQ(Velmora({"languages", "cHINESE"}).out, chinese.out);
    // The word matches inside "Chinese (Simplified)", not only at the start of a name.
    EXPECT_EQ(Velmora({"languages", "simplified"}).out.find("Traditional"), std::string::npos);

    // An exact name lists exactly its own LCIDs, as --lcid names them one by one.
    const Outcome german = Velmora({"languages", "German"});
    ASSERT_EQ(german.status, 0) << german.err;
    std::istringstream rows(german.out);
    int nRows = 0;
    // A row begins with its LCID, ends with the name and has a space after the LCID. The count
    // goes up in the loop header, once for each row read.
    for (std::string strRow; std::getline(rows, strRow); ++nRows) {
        // Cutting at the first space leaves the LCID, which is passed back to the tool. That
        // lookup must print the same row again; getline removed the newline, so it is put back for
        // the comparison.
        const Outcome one = Velmora({"languages", "--lcid", strRow.substr(0, strRow.find(' '))});
        EXPECT_EQ(one.out, strRow + "\n");
        // 7 is the length of " German" with its leading space, and has to change along with the
        // name.
        EXPECT_EQ(strRow.substr(strRow.size() - 7), " German") << strRow;
    }
    // With empty output the loop would check nothing and still pass, so the count proves that rows
    // were read, and more than one of them.
    EXPECT_GT(nRows, 1);
    EXPECT_NE(german.out.find("0x0407"), std::string::npos);
    EXPECT_EQ(german.err, "");

    const Outcome none = Velmora({"languages", "Klingon"});
    // A search that finds nothing ends with 1, not the 2 used for bad usage. Stdout stays empty,
    // and the word is quoted on stderr.
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("\"Klingon\""), std::string::npos);
}

TEST(CommandLineUsage, HostThatIsNoFileIsRefused) {
    const testsupport::TempDir files;
    // The directory is named like a program, so the refusal has to come from what the path is, not
    // from its ending. missing.exe is never created.
    files.MakeDirectories("app.exe");
    struct Case {
        std::string path;
        std::string reason;
    };
    // The paths go to the tool, and are expected back, as UTF-8. Storing u8string() in a
    // std::string works up to C++17; from C++20 on it returns a different string type.
    const Case cases[] = {
        {files.Path("app.exe").u8string(), "is a directory, not a file"},
        {files.Path("missing.exe").u8string(), "no such file"},
    };
    for (const Case& c : cases) {
        // The vector type is spelled out for both elements because a range-based for can't deduce
        // a type from nested bare braces.
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"preview", kSettings, "--host", c.path},
              std::vector<std::string>{"open", kSettings, "--lcid", "9", "--link", "1", "--host",
                                       c.path}}) {
            const Outcome outcome = Velmora(arguments);
            // The options are well formed and only the file is wrong, so the status is 1. This
            // differs from a missing settings file given to check, which ends with 2.
            EXPECT_EQ(outcome.status, 1) << c.path;
            EXPECT_EQ(outcome.out, "");
            // The message names the option and not the command, so one expected text serves both
            // preview and open.
            EXPECT_EQ(outcome.err, "velmora: --host: " + c.path + ": " + c.reason + "\n");
        }
    }
}

TEST(CommandLineUsage, HelpDescribesEveryOption) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> mentions;
    };
    // Each mention is a fragment that must appear unbroken in the help text. Wrapping a line
    // inside "to write the file's directory" would fail the test even with the wording unchanged.
    const Case cases[] = {
        {{"--help"}, {"--version", "edit", "encrypt", "languages"}},
        {{"edit", "--help"}, {"CONFIG", "--force", "$VISUAL", "$EDITOR", "velmora encrypt"}},
        {{"preview", "--help"}, {"--version", "2.5.14.301", "--host", "--format", "--output"}},
        // -o renames a new file over the target, which takes the directory's write permission.
        {{"encrypt", "--help"}, {"-o replaces a file whole", "to write the file's directory"}},
        {{"decrypt", "--help"}, {"-o replaces a file whole", "to write the file's directory"}},
        {{"diff", "--help"}, {"-o replaces a file whole", "to write the file's directory"}},
        {{"edit", "--help"}, {"kept in a private file"}},
        {{"languages", "--help"}, {"NAME", "any letter case", "--lcid"}},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Velmora(c.arguments);
        EXPECT_EQ(outcome.status, 0);
        for (const std::string& mention : c.mentions) {
            // The command and the fragment are both in the message, because one case can miss
            // several mentions.
            EXPECT_NE(outcome.out.find(mention), std::string::npos)
                << ::testing::PrintToString(c.arguments) << " " << mention;
        }
    }
}

}  // namespace

// The built program as a user runs it: exit statuses, help on every command, byte-exact round
// trips, the worked example's addresses, and one clear message for every unusable input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "shelltool.h"
#include "support/elfbuilder.h"
#include "support/pebuilder.h"
#include "support/tempdir.h"
#include "support/workedexample.h"

namespace {

namespace fs = std::filesystem;

// Runs the built tool through the shell, one process per call, and compares the exit status,
// standard output and standard error that come back in a ToolRun. Tests build their inputs in a
// fixture directory, pass the paths to Velmora(), and check either the captured text or the files
// the tool wrote. Later runs often depend on earlier ones, as when a configuration must be
// encrypted before it can be decrypted or previewed, so such steps use ASSERT and end the test at
// the first failure. Opening an address is observed through a substitute xdg-open placed on the
// search path.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

using tooltest::ReadAll;
using tooltest::ShellQuote;

// Keeps two temporary directories apart: m_files holds what a test creates and names, m_runs only
// the captured streams. A capture therefore never turns up among the files a test inspects.
class ToolTest : public ::testing::Test {
protected:
    // The environment text goes in front of the command unquoted, so it must be valid shell text
    // ending in a space, as RecordingOpener() returns it. With a stdoutPath the output goes there
    // and not to the capture file, so the out field then says nothing about this run; such callers
    // look at the status and err only.
    ToolRun Velmora(const std::vector<std::string>& arguments,
                    const std::string& environment = std::string(),
                    const std::string& stdoutPath = std::string()) {
        std::string strCommand = environment + ShellQuote(VELMORA_TOOL_PATH);
        // Quoting each argument by itself keeps an empty one as an argument of its own, which the
        // tests of -o "" rely on, and keeps spaces or quotes in paths from splitting it.
        for (const std::string& argument : arguments) {
            strCommand += " " + ShellQuote(argument);
        }
        const fs::path outPath = m_runs.Path("stdout");
        const fs::path errPath = m_runs.Path("stderr");
        // Both capture files have fixed names and are truncated by each run; the strings returned
        // are copies, so an earlier ToolRun stays valid after the next call. Standard input is
        // /dev/null, so a tool that reads it sees the end at once and does not wait.
        strCommand += " >" + ShellQuote(stdoutPath.empty() ? outPath.string() : stdoutPath) +
                      " 2>" + ShellQuote(errPath.string()) + " </dev/null";
        const int iRaw = std::system(strCommand.c_str());
        // A shell that did not exit normally, or a failed std::system, becomes -1, which no
        // expected status equals. A crash can thus not pass for an ordinary failure with status 1
        // or 2.
        const int iStatus = WIFEXITED(iRaw) ? WEXITSTATUS(iRaw) : -1;
        return {iStatus, ReadAll(outPath), ReadAll(errPath)};
    }

    // Writing a name a second time in one test replaces the content under the same path, so a loop
    // can reuse one name for several documents.
    std::string File(const std::string& name, const std::string& bytes) {
        m_files.WriteFile(name, bytes);
        return m_files.Path(name).string();
    }
    // Only builds the path and creates nothing, so it serves for outputs still to be written and
    // for inputs that must be missing.
    std::string PathOf(const std::string& name) const { return m_files.Path(name).string(); }

    // A stand-in xdg-open, first on the search path, that records each address it is handed
    // in recordName; returns the environment prefix that puts it there.
    std::string RecordingOpener(const std::string& recordName) {
        // The directory holds only the substitute, so putting it first on the search path
        // overrides xdg-open and leaves every other program to be found as before.
        m_files.MakeDirectories("bin");
        const std::string strOpener =
            File("bin/xdg-open",
                 "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " + ShellQuote(PathOf(recordName)) + "\n");
        // The shell script must be executable, or the search of PATH would pass it over and could
        // reach a real opener.
        EXPECT_EQ(chmod(strOpener.c_str(), 0755), 0);
        // "$PATH" stays outside the single quotes so that the shell expands it when the command
        // runs. The closing space separates the assignment from the tool's path, and the
        // assignment holds for that one command.
        return "PATH=" + ShellQuote(PathOf("bin")) + ":\"$PATH\" ";
    }

    testsupport::TempDir m_files;
    testsupport::TempDir m_runs;
};

std::string Example() {
    return ReadAll(fs::path(VELMORA_EXAMPLES_DIR) / "settings.json");
}

using testsupport::kWorkedExampleSettings;

TEST_F(ToolTest, EveryCommandHasHelp) {
    // The list is written out by hand: a new command is covered only once its name is added here.
    for (const char* command : {"encrypt", "decrypt", "check", "preview", "open", "languages"}) {
        const ToolRun run = Velmora({command, "--help"});
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_NE(run.out.find("Usage:"), std::string::npos) << command;
    }
    EXPECT_EQ(Velmora({"--help"}).status, 0);
}

TEST_F(ToolTest, EncryptThenDecryptReturnsTheDocumentByteForByte) {
    // The second document mixes CRLF line ends, UTF-8 bytes beyond ASCII and a number where
    // "ProdutctIds" elsewhere holds an object. Check still has to return 0 for it, and any
    // rewriting of line ends or reformatting on the way would show as a byte difference.
    const std::string documents[] = {
        Example(),
        "{\r\n \"Domain\": \"https://www.example.com\", \"ProdutctIds\": 7,\r\n \"HomeForShow\": "
        "{\"Base\": \"\xc3\xa9t\xc3\xa9\"}}",
    };
    for (const std::string& document : documents) {
        const std::string strSettings = File("in.json", document);
        // Both passes use the same names, so the second one also shows that -o replaces a
        // configuration and a decrypted file that already exist.
        const std::string strConfig = PathOf("QNConfig.json");
        const ToolRun encrypt = Velmora({"encrypt", strSettings, "-o", strConfig});
        ASSERT_EQ(encrypt.status, 0) << encrypt.err;
        EXPECT_EQ(Velmora({"check", strConfig}).status, 0);
        const ToolRun decrypt = Velmora({"decrypt", strConfig});
        EXPECT_EQ(decrypt.status, 0) << decrypt.err;
        // Equality covers the end of the output too: a newline added for the terminal's sake would
        // fail here.
        EXPECT_EQ(decrypt.out, document);
        EXPECT_EQ(Velmora({"decrypt", strConfig, "-o", PathOf("back.json")}).status, 0);
        EXPECT_EQ(ReadAll(PathOf("back.json")), document);
    }
}

TEST_F(ToolTest, EncryptRefusesErrorsUnlessForced) {
    const std::string strSettings = File("bad.json", R"({"Domain": "linkhost"})");
    const std::string strConfig = PathOf("QNConfig.json");
    const ToolRun refused = Velmora({"encrypt", strSettings, "-o", strConfig});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("bad.json:1:1: error: no \"ProdutctIds\""), std::string::npos)
        << refused.err;
    // Has to be looked at before the forced run below, which creates this very file.
    EXPECT_FALSE(fs::exists(strConfig));
    const ToolRun forced = Velmora({"encrypt", strSettings, "-o", strConfig, "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    // The forced configuration holds the faulty document unchanged; --force skips the refusal and
    // repairs nothing.
    EXPECT_EQ(Velmora({"decrypt", strConfig}).out, R"({"Domain": "linkhost"})");
}

// Warnings alone leave the status 0, as linters' warnings do; errors make it 1.
TEST_F(ToolTest, CheckReportsFindingsWithTheirRules) {
    const ToolRun clean = Velmora({"check", File("settings.json", Example())});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, PathOf("settings.json") + ": no findings\n");
    const std::string strPath = File("support.json", R"({"Domain": "https://a.example.com",
 "ProdutctIds": {"English": 1}, "HomeForShow": {},
 "Agent": {"Base": [{"key": "Support", "address": "https://a.example.com/help"}]}})");
    const ToolRun run = Velmora({"check", strPath});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind(strPath + ":3:29: warning: ", 0), 0u) << run.out;
    EXPECT_NE(
        run.out.find(
            " [override-key-unknown]\n"
            R"( "Agent": {"Base": [{"key": "Support", "address": "https://a.example.com/help"}]}})"
            "\n                            ^\n" +
            strPath + ": 0 errors, 1 warning\n"),
        std::string::npos)
        << run.out;
    // Without "ProdutctIds" the settings have an error, which takes the status from 0 to 1.
    const std::string strError = File("error.json", R"({"Domain": "https://a.example.com"})");
    EXPECT_EQ(Velmora({"check", strError}).status, 1);
}

// Every row of the worked example, as the library hands it to the shell.
TEST_F(ToolTest, PreviewAgreesWithTheWorkedExample) {
    const std::string strSettings = File("settings.json", kWorkedExampleSettings);
    const std::string strConfig = PathOf("QNConfig.json");
    // "linkhost" is no web address, which check reports: --force.
    ASSERT_EQ(Velmora({"encrypt", strSettings, "-o", strConfig, "--force"}).status, 0);
    testsupport::PeVersionSpec spec;
    spec.productVersion = {2, 5, 14, 301};
    spec.fileVersion = {9, 8, 7, 6};
    const std::string strHost = File("host.exe", testsupport::BuildPeImage(spec).bytes);
    struct Row {
        const char* lcid;
        std::vector<std::string> link;
        const char* expected;  // the address, or how nothing opens
    };
    // Links are given by full name, short name and number to show that each form is accepted.
    // "Chat" yields "&&" because its action part is empty and the separators stay; "LinkCustom"
    // without --custom has no name to look up, so nothing is composed.
    const Row rows[] = {
        {"0x0409", {"--link", "LinkProduct"}, "linkhost/go?pid=1001&a=dp&v=2.5.14"},
        {"0x0407", {"--link", "Product"}, "linkhost/go?pid=1002&a=dp&v=2.5.14"},
        {"0x0409", {"--link", "4"}, "linkhost/store"},
        {"0x0407", {"--link", "LinkBuy"}, "disabled"},
        {"0x0407", {"--link", "LinkHome"}, "linkhost/de"},
        {"0x0409", {"--link", "LinkHome"}, "linkhost/go?pid=1001&a=dh&v=2.5.14"},
        {"0x0409", {"--custom", "Forum"}, "linkhost/go?pid=1001&a=forum&v=2.5.14"},
        {"0x0409", {"--custom", "Chat"}, "linkhost/go?pid=1001&&v=2.5.14"},
        {"0x0409", {"--link", "LinkCustom"}, "no-name"},
        {"0x0409", {"--custom", "Buy"}, "linkhost/store"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> arguments = {"preview", strConfig, "--host",   strHost,
                                              "--lcid",  row.lcid,  "--format", "json"};
        arguments.insert(arguments.end(), row.link.begin(), row.link.end());
        const ToolRun run = Velmora(arguments);
        SCOPED_TRACE(::testing::PrintToString(arguments));
        // Preview succeeds even for the rows where nothing opens: "disabled" and "no-name" are
        // results, not failures.
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string strExpected = row.expected;
        if (strExpected == "disabled" || strExpected == "no-name") {
            EXPECT_NE(run.out.find("\"outcome\":\"" + strExpected + "\",\"address\":null"),
                      std::string::npos)
                << run.out;
        } else {
            // The closing quote is part of the search, so an address that merely begins with the
            // expected one does not match.
            EXPECT_NE(run.out.find("\"address\":\"" + strExpected + "\""), std::string::npos)
                << run.out;
        }
    }
}

// A host whose version the library cannot find is told as it is here: a Windows executable
// without a version resource, an ELF file without a package note; one with either composes.
TEST_F(ToolTest, PreviewSaysWhatAHostLacks) {
    const std::string strSettings = File("settings.json", kWorkedExampleSettings);
    testsupport::ElfSpec elfWithNote;
    // The package version is 3.4.5-1, while the address is expected to carry 3.4.5 without the
    // revision.
    elfWithNote.noteAreas = {
        {testsupport::PackageNote(R"({"type":"deb","name":"host","version":"3.4.5-1"})")}};
    testsupport::ElfSpec elfWithout;
    elfWithout.noteAreas = {{testsupport::ElfNote{"GNU", 3, "abcd"}}};
    testsupport::PeVersionSpec peSpec;
    peSpec.productVersion = {2, 5, 14, 301};
    // 64 bytes are just the DOS header, so the host still starts like a Windows executable but has
    // no section that could hold a version resource.
    std::string strPeWithout = testsupport::BuildPeImage(peSpec).bytes.substr(0, 64);
    struct HostCase {
        const char* name;
        std::string bytes;
        const char* note;  // in the complaint; empty when the version is found
        const char* version;
    };
    const HostCase cases[] = {
        {"elf-note", testsupport::BuildElfImage(elfWithNote).bytes, "", "3.4.5"},
        {"elf-bare", testsupport::BuildElfImage(elfWithout).bytes,
         "has no package-metadata note with a version", ""},
        {"pe-version", testsupport::BuildPeImage(peSpec).bytes, "", "2.5.14"},
        {"pe-bare", strPeWithout, "has no version resource", ""},
    };
    for (const HostCase& host : cases) {
        SCOPED_TRACE(host.name);
        const std::string strHost = File(host.name, host.bytes);
        const ToolRun run = Velmora({"preview", strSettings, "--host", strHost, "--lcid", "0x0409",
                                     "--link", "LinkProduct", "--format", "json"});
        ASSERT_EQ(run.status, 0) << run.err;
        // With an empty version the text searched for ends in v= and a quote, which shows that the
        // address stops there. A missing version is a complaint on err, and the status stays 0.
        EXPECT_NE(run.out.find(std::string("&a=dp&v=") + host.version + "\""), std::string::npos)
            << run.out;
        if (*host.note != '\0') {
            EXPECT_NE(run.err.find(strHost + " " + host.note + ": composed addresses end with"),
                      std::string::npos)
                << run.err;
        } else {
            EXPECT_EQ(run.err.find("composed addresses end with"), std::string::npos) << run.err;
        }
    }
}

// A stand-in opener on the search path records what the library's shell call hands over.
TEST_F(ToolTest, OpenHandsTheAddressToTheShell) {
    const std::string strSettings = File("settings.json", Example());
    const std::string strRecord = PathOf("opened.txt");
    // Despite its name this is the environment prefix that sets PATH, passed as the second
    // argument of Velmora(), not a file path.
    const std::string strPath = RecordingOpener("opened.txt");
    const ToolRun run =
        Velmora({"open", strSettings, "--lcid", "0x0407", "--link", "LinkProduct"}, strPath);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string strAddress = "https://www.example.com/go?pid=1002&a=dp&v=";
    EXPECT_NE(run.out.find("handed " + strAddress + " to the opener"), std::string::npos)
        << run.out;
    // The opener runs detached: its record arrives within moments.
    for (int attempt = 0; attempt < 500 && ReadAll(strRecord).empty(); ++attempt) {
        // At most 500 waits of 10 ms, about 5 seconds; the loop ends as soon as the record has any
        // content.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The substitute appends one line per call, so equality with a single line also shows that the
    // address was handed over exactly once.
    EXPECT_EQ(ReadAll(strRecord), strAddress + "\n");

    const ToolRun disabled =
        Velmora({"open", strSettings, "--lcid", "0x0407", "--link", "Buy"}, strPath);
    EXPECT_EQ(disabled.status, 0);
    EXPECT_NE(disabled.out.find("nothing opens: a \"Disable\" override"), std::string::npos);
    // Japanese has no product id, so the language is refused, yet an address is still handed over
    // with pid=1001 and the status stays 0. The output has to tell both.
    const ToolRun refused =
        Velmora({"open", strSettings, "--lcid", "0x0411", "--custom", "Forum"}, strPath);
    EXPECT_EQ(refused.status, 0) << refused.err;
    EXPECT_NE(refused.out.find("SetLanguage(0x0411) fails (\"Japanese\" has no product id)"),
              std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find("handed https://www.example.com/go?pid=1001&a=forum&v="),
              std::string::npos);
}

// The library hands no address without a scheme to the shell, and open says so instead of
// claiming it opened one.
TEST_F(ToolTest, OpenRefusesAnAddressWithoutAScheme) {
    const std::string strSettings =
        File("settings.json",
             "{\"Domain\": \"www.shop.test\", \"ProdutctIds\": {\"English\": 1}, "
             "\"HomeForShow\": {}}");
    const std::string strPath = RecordingOpener("opened.txt");
    const ToolRun run =
        Velmora({"open", strSettings, "--lcid", "0x0409", "--link", "LinkHome"}, strPath);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.out.find("opened"), std::string::npos) << run.out;
    // The message quotes the whole composed address, so the scheme is judged on the final result
    // and not on "Domain" alone.
    EXPECT_NE(run.err.find("www.shop.test/go?pid=1&a=dh&v= has no scheme"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("assert"), std::string::npos) << run.err;
}

TEST_F(ToolTest, PreviewWritesTheMatrixAsOnePage) {
    const std::string strSettings = File("settings.json", kWorkedExampleSettings);
    // Here --version supplies the number directly, so no host file is needed for v=2.5.14.
    const ToolRun run = Velmora({"preview", strSettings, "--version", "2.5.14", "--format", "html",
                                 "-o", PathOf("links.html")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string strPage = ReadAll(PathOf("links.html"));
    EXPECT_EQ(strPage.rfind("<!DOCTYPE html>", 0), 0u);
    // Neither a script nor a src attribute may appear, so the page loads nothing through them and
    // can be passed on as one file.
    EXPECT_EQ(strPage.find("<script"), std::string::npos);
    EXPECT_EQ(strPage.find(" src="), std::string::npos);
    // Each & of the address must be written as &amp; in HTML; the raw address would not match.
    EXPECT_NE(strPage.find("linkhost/go?pid=1002&amp;a=dp&amp;v=2.5.14"), std::string::npos);
    EXPECT_NE(strPage.find("class=\"disabled\""), std::string::npos);
    EXPECT_NE(strPage.find("class=\"override\""), std::string::npos);
    // "linkhost" is no web address, so no cell links to it.
    EXPECT_EQ(strPage.find("<a href"), std::string::npos);
}

TEST_F(ToolTest, LanguagesListsTheLibrarysNames) {
    const ToolRun one = Velmora({"languages", "--lcid", "0x0407"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out.rfind("0x0407", 0), 0u);
    EXPECT_NE(one.out.find("German\n"), std::string::npos);
    const ToolRun byName = Velmora({"languages", "English"});
    EXPECT_EQ(byName.status, 0);
    EXPECT_NE(byName.out.find("0x0809"), std::string::npos);
    // Names are matched with their case: "english" finds nothing, but the status stays 0 and err
    // offers the spelling that exists. An unknown --lcid, in contrast, gives status 1.
    const ToolRun unknown = Velmora({"languages", "english"});
    EXPECT_EQ(unknown.status, 0);
    EXPECT_NE(unknown.err.find("\"English\""), std::string::npos) << unknown.err;
    EXPECT_EQ(Velmora({"languages", "--lcid", "0x7777"}).status, 1);
}

// check, a linter, tells an input it cannot read as 2, as it tells bad usage.
TEST_F(ToolTest, UnusableInputGivesOneMessageAndStatusOne) {
    m_files.MakeDirectories("folder");
    { std::ofstream huge(PathOf("huge.json"), std::ios::binary); }
    // Growing the empty file to 2^30 bytes, 1 GiB, writes no data, so file systems with sparse
    // files spend next to no space on it.
    fs::resize_file(PathOf("huge.json"), std::uintmax_t(1) << 30);
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang. The tool
    // has to notice the file type first, or the test never ends.
    ASSERT_EQ(mkfifo(PathOf("fifo.json").c_str(), 0600), 0);
    // A NUL byte is no such input: the library reads a file up to it, and so does the tool.
    const std::string inputs[] = {PathOf("missing.json"), PathOf("folder"), PathOf("huge.json"),
                                  PathOf("fifo.json")};
    for (const char* command : {"check", "decrypt", "encrypt", "preview"}) {
        for (const std::string& input : inputs) {
            const ToolRun run = Velmora({command, input});
            SCOPED_TRACE(std::string(command) + " " + input);
            EXPECT_EQ(run.status, std::string(command) == "check" ? 2 : 1);
            EXPECT_EQ(run.err.rfind("velmora: " + input + ": ", 0), 0u) << run.err;
            // Counting newlines pins err to one line, so a second message or a usage text after
            // the first would fail.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_TRUE(run.out.empty());
        }
    }
    // This file is readable, but plain settings are not a configuration, so decrypt fails later
    // and with another message.
    const ToolRun notConfig = Velmora({"decrypt", File("settings.json", Example())});
    EXPECT_EQ(notConfig.status, 1);
    EXPECT_NE(notConfig.err.find("no payload"), std::string::npos);
}

TEST_F(ToolTest, AFileWeMayNotReadGivesOneMessage) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file; the Windows lane holds a file locked instead";
    }
    const std::string strPath = File("locked.json", Example());
    // Mode 0 denies reading even to the owner, while the file still exists, so the message must
    // differ from that for a missing file.
    ASSERT_EQ(chmod(strPath.c_str(), 0), 0);
    const ToolRun run = Velmora({"check", strPath});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("velmora: " + strPath + ": cannot be read: ", 0), 0u) << run.err;
}

TEST_F(ToolTest, FailedOutputLeavesNoFileBehind) {
    const std::string strSettings = File("settings.json", Example());
    m_files.MakeDirectories("out");
    const std::string strTarget = PathOf("out/missing/QNConfig.json");
    const ToolRun run = Velmora({"encrypt", strSettings, "-o", strTarget});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("velmora: " + strTarget + ": cannot be written", 0), 0u) << run.err;
    // The directory must be as empty as before: neither "missing" created on the way nor a partly
    // written temporary file may stay.
    EXPECT_TRUE(fs::is_empty(PathOf("out")));
    // A directory in the way of -o stays as it was.
    ASSERT_EQ(Velmora({"encrypt", strSettings, "-o", PathOf("QNConfig.json")}).status, 0);
    const ToolRun onDirectory = Velmora({"decrypt", PathOf("QNConfig.json"), "-o", PathOf("out")});
    EXPECT_EQ(onDirectory.status, 1);
    EXPECT_TRUE(fs::is_directory(PathOf("out")));
}

TEST_F(ToolTest, OutputThatCannotBeWrittenIsStatusOne) {
    // /dev/full accepts an open and fails each write with ENOSPC, which gives a full disk on
    // demand; it does not exist on every POSIX system.
    if (!fs::is_character_file("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    const std::string strSettings = File("settings.json", Example());
    const std::string strConfig = PathOf("QNConfig.json");
    ASSERT_EQ(Velmora({"encrypt", strSettings, "-o", strConfig}).status, 0);
    struct Case {
        std::vector<std::string> arguments;
        std::string stdoutPath;
    };
    // The first five cases redirect standard output, the last two name the device with -o.
    // Buffered output can seem written until it is flushed, so the tool has to check the flush as
    // well to report these. For check the status is 1 here, unlike the 2 for an input it cannot
    // read.
    const Case cases[] = {
        {{"languages"}, "/dev/full"},
        {{"decrypt", strConfig}, "/dev/full"},
        {{"check", strConfig}, "/dev/full"},
        {{"preview", strConfig, "--format", "json"}, "/dev/full"},
        {{"preview", "--help"}, "/dev/full"},
        {{"encrypt", strSettings, "-o", "/dev/full"}, ""},
        {{"decrypt", strConfig, "-o", "/dev/full"}, ""},
    };
    for (const Case& item : cases) {
        const ToolRun run = Velmora(item.arguments, std::string(), item.stdoutPath);
        SCOPED_TRACE(::testing::PrintToString(item.arguments) + " > " + item.stdoutPath);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.rfind("velmora: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // With enough rights, an output file moved into place by renaming would have turned the device
    // into a regular file.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// Devices and the names of open descriptors are written in place, never replaced.
TEST_F(ToolTest, OutputToWhatIsNoRegularFileIsWrittenInPlace) {
    const std::string strConfig = PathOf("QNConfig.json");
    ASSERT_EQ(Velmora({"encrypt", File("settings.json", Example()), "-o", strConfig}).status, 0);
    // /proc/self is resolved by the process that opens it, so the link leads to the tool's own
    // standard output, which is the capture file that run.out is read from.
    const std::string strLink = PathOf("stdout-link");
    ASSERT_EQ(symlink("/proc/self/fd/1", strLink.c_str()), 0);
    for (const std::string& target : {std::string("/dev/stdout"), std::string("/dev/fd/1"),
                                      std::string("/proc/self/fd/1"), strLink}) {
        const ToolRun run = Velmora({"decrypt", strConfig, "-o", target});
        EXPECT_EQ(run.status, 0) << target << ": " << run.err;
        EXPECT_EQ(run.out, Example()) << target;
    }
    // Writing has to go through the link: replacing it would leave a regular file under its name
    // and nothing in run.out.
    EXPECT_TRUE(fs::is_symlink(strLink));
    EXPECT_EQ(fs::read_symlink(strLink), "/proc/self/fd/1");
    const ToolRun toNull = Velmora({"decrypt", strConfig, "-o", "/dev/null"});
    EXPECT_EQ(toNull.status, 0) << toNull.err;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // The empty name counts as bad usage, status 2, unlike a target that fails when written, which
    // gives 1.
    EXPECT_EQ(Velmora({"decrypt", strConfig, "-o", ""}).status, 2);
}

}  // namespace

// velmora edit with scripted editors: what is saved and what stays byte for byte as it was,
// where the plain text may go, and that none of it stays behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "shelltool.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

using tooltest::ReadAll;
using tooltest::ShellQuote;

constexpr char kSettings[] = R"({
  "Domain": "https://www.example.com",
  "ProdutctIds": {"English": 1001},
  "HomeForShow": {"Base": "https://www.example.com/start"}
}
)";

struct ToolRun {
    int status;  // the exit status, or 128 + the signal that ended the tool
    std::string err;
};

// Each test's configuration lives in a directory whose name a shell would misread, and the
// tool's temporary directory is one of the test's own, so that both can be searched after.
class EditTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_files.MakeDirectories("conf dir $(touch pwned);'");
        m_files.MakeDirectories("tmp");
        m_config = Path("conf dir $(touch pwned);'/QNConfig.json");
        m_files.WriteFile("settings.json", kSettings);
        ASSERT_EQ(Velmora({"encrypt", Path("settings.json"), "-o", m_config}).status, 0);
        m_before = ReadAll(m_config);
    }

    std::string Path(const std::string& name = std::string()) const {
        return m_files.Path(name).string();
    }

    // An editor script: body runs with the path as "$FILE" after every path is logged.
    std::string Editor(const std::string& name, const std::string& body) {
        const std::string strPath = Path(name);
        m_files.WriteFile(name, "#!/bin/sh\nFILE=\"$1\"\nprintf '%s\\n' \"$FILE\" >> " +
                                    ShellQuote(Path("editor.log")) + "\n" + body + "\n");
        chmod(strPath.c_str(), 0700);
        return strPath;
    }

    ToolRun Velmora(const std::vector<std::string>& arguments,
                    const std::string& environment = std::string()) {
        std::string strCommand = "cd " + ShellQuote(Path()) + " && env -u VISUAL -u EDITOR " +
                                 "TMPDIR=" + ShellQuote(Path("tmp")) + " " + environment + " " +
                                 ShellQuote(VELMORA_TOOL_PATH);
        for (const std::string& argument : arguments) {
            strCommand += " " + ShellQuote(argument);
        }
        strCommand += " >/dev/null 2>" + ShellQuote(Path("stderr")) + " </dev/null";
        const int iRaw = std::system(strCommand.c_str());
        return {WIFEXITED(iRaw) ? WEXITSTATUS(iRaw) : -1, ReadAll(Path("stderr"))};
    }

    // The same with standard input and error on a terminal (script gives the tool one) that the
    // answers are typed into; what the terminal showed comes back as err.
    ToolRun VelmoraOnTerminal(const std::vector<std::string>& arguments,
                              const std::string& environment, const std::string& answers) {
        std::string strTool = "env -u VISUAL -u EDITOR TMPDIR=" + ShellQuote(Path("tmp")) + " " +
                              environment + " " + ShellQuote(VELMORA_TOOL_PATH);
        for (const std::string& argument : arguments) {
            strTool += " " + ShellQuote(argument);
        }
        const std::string strCommand =
            "cd " + ShellQuote(Path()) + " && printf %s " + ShellQuote(answers) +
            " | script -qec " + ShellQuote(strTool) + " /dev/null >" + ShellQuote(Path("terminal"));
        const int iRaw = std::system(strCommand.c_str());
        return {WIFEXITED(iRaw) ? WEXITSTATUS(iRaw) : -1, ReadAll(Path("terminal"))};
    }

    std::string Decrypted() {
        Velmora({"decrypt", m_config, "-o", Path("decrypted.json")});
        return ReadAll(Path("decrypted.json"));
    }

    // The paths the editors were given: each a private file in the tool's temporary directory,
    // none beside the configuration, and nothing of them left.
    void ExpectNoPlainTextLeft() {
        std::ifstream log(Path("editor.log"));
        int nPaths = 0;
        for (std::string strPath; std::getline(log, strPath); ++nPaths) {
            const fs::path edited(strPath);
            EXPECT_EQ(edited.parent_path().parent_path(), m_files.Path("tmp")) << strPath;
            EXPECT_NE(edited.parent_path(), fs::path(m_config).parent_path()) << strPath;
        }
        EXPECT_GT(nPaths, 0);
        EXPECT_TRUE(fs::is_empty(Path("tmp")));
        EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(fs::path(m_config).parent_path()),
                                        fs::directory_iterator()),
                  std::vector<fs::path>{fs::path(m_config)});
        EXPECT_FALSE(fs::exists(Path("pwned")));
    }

    testsupport::TempDir m_files;
    std::string m_config;
    std::string m_before;
};

TEST_F(EditTest, AChangedValueIsEncryptedBackWithTheFilesMode) {
    ASSERT_EQ(chmod(m_config.c_str(), 0640), 0);
    // The editor sees a private file in a private directory.
    const std::string strEditor = Editor("change.sh", R"sh(
[ "$(stat -c %a "$FILE")" = 600 ] || exit 3
[ "$(stat -c %a "$(dirname "$FILE")")" = 700 ] || exit 4
sed -i 's/example.com/example.org/g' "$FILE")sh");
    const ToolRun run = Velmora({"edit", m_config}, "VISUAL=" + ShellQuote(strEditor));
    EXPECT_EQ(run.status, 0) << run.err;
    std::string strExpected = kSettings;
    for (std::size_t pos; (pos = strExpected.find("example.com")) != std::string::npos;) {
        strExpected.replace(pos, 11, "example.org");
    }
    EXPECT_EQ(Decrypted(), strExpected);
    EXPECT_EQ(ReadAll(m_config).rfind("{\"Velmora\": \"", 0), 0u);
    struct stat status;
    ASSERT_EQ(stat(m_config.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    ExpectNoPlainTextLeft();
}

TEST_F(EditTest, WhatIsNotSavedStaysByteForByte) {
    struct Case {
        const char* name;
        const char* body;
        std::vector<std::string> options;
        int status;
        const char* message;  // in standard error
    };
    const Case cases[] = {
        {"error.sh", "echo '{}' > \"$FILE\"", {}, 1, "not saved because of its errors"},
        {"failing.sh", "echo '{}' > \"$FILE\"; exit 1", {}, 1, "failed with status 1"},
        {"failing-force.sh",
         "sed -i s/1001/1002/ \"$FILE\"; exit 1",
         {"--force"},
         1,
         "is unchanged"},
        {"removing.sh", "rm \"$FILE\"", {}, 1, "no such file"},
        {"unchanged.sh", "touch \"$FILE\"", {}, 0, "no changes"},
        {"rewriting.sh",
         "cat \"$FILE\" > \"$FILE.new\"; mv \"$FILE.new\" \"$FILE\"",
         {},
         0,
         "no changes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat before;
        ASSERT_EQ(stat(m_config.c_str(), &before), 0);
        std::vector<std::string> arguments = {"edit", m_config};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = Velmora(arguments, "VISUAL=" + ShellQuote(Editor(c.name, c.body)));
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(ReadAll(m_config), m_before);
        // Not written at all: the same file, not modified since.
        struct stat after;
        ASSERT_EQ(stat(m_config.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        ExpectNoPlainTextLeft();
    }
}

TEST_F(EditTest, OnATerminalSettingsWithErrorsAreOfferedForAnotherEdit) {
    // The first edit breaks the settings, the second mends them.
    m_files.WriteFile("mended.json",
                      "{\"Domain\": \"https://www.example.net\", \"ProdutctIds\": "
                      "{\"English\": 1001}, \"HomeForShow\": {\"Base\": \"x\"}}\n");
    const std::string strEditor =
        Editor("twice.sh", "if [ -e " + ShellQuote(Path("broken")) + " ]; then cp " +
                               ShellQuote(Path("mended.json")) + " \"$FILE\"; else echo '{}' > " +
                               "\"$FILE\"; touch " + ShellQuote(Path("broken")) + "; fi");
    struct Case {
        const char* answers;
        int status;
        int edits;
        bool saved;
    };
    const Case cases[] = {
        {"y\n", 0, 2, true},
        {"\n", 0, 2, true},
        {"n\n", 1, 1, false},
        {"", 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.answers));
        fs::remove(Path("broken"));
        fs::remove(Path("editor.log"));
        const ToolRun run =
            VelmoraOnTerminal({"edit", m_config}, "VISUAL=" + ShellQuote(strEditor), c.answers);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find("error: in the settings at 1:1: no \"Domain\""), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("edit again? [Y/n] "), std::string::npos) << run.err;
        const std::string strLog = ReadAll(Path("editor.log"));
        EXPECT_EQ(std::count(strLog.begin(), strLog.end(), '\n'), c.edits) << strLog;
        if (c.saved) {
            EXPECT_EQ(Decrypted(), ReadAll(Path("mended.json")));
            Velmora({"encrypt", Path("settings.json"), "-o", m_config});
            m_before = ReadAll(m_config);
        } else {
            EXPECT_EQ(ReadAll(m_config), m_before);
        }
        ExpectNoPlainTextLeft();
    }
}

TEST_F(EditTest, ForceSavesSettingsWithErrors) {
    const std::string strEditor = Editor("error.sh", "echo '{}' > \"$FILE\"");
    const ToolRun run = Velmora({"edit", m_config, "--force"}, "VISUAL=" + ShellQuote(strEditor));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("error: in the settings at 1:1: no \"Domain\""), std::string::npos)
        << run.err;
    EXPECT_EQ(Decrypted(), "{}\n");
    ExpectNoPlainTextLeft();
}

TEST_F(EditTest, TheEditorCommandIsSplitIntoWordsAndThePathAddedAsOne) {
    // VISUAL wins over EDITOR; EDITOR serves alone; each may carry its own arguments.
    const std::string strEditor = Editor("args.sh",
                                         "[ \"$2\" = --wait ] && [ \"$3\" = 'a b' ] || exit 5\n"
                                         "sed -i \"s/100[0-9]/$4/\" \"$5\"");
    // The script logs $1; the path is the last word.
    struct Case {
        std::string environment;
        const char* id;
    };
    const Case cases[] = {
        {"VISUAL=" + ShellQuote(strEditor + " x --wait 'a b' 1002") + " EDITOR=false", "1002"},
        {"EDITOR=" + ShellQuote(strEditor + " x --wait \"a b\" 1003"), "1003"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Velmora({"edit", m_config}, c.environment);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(Decrypted().find(std::string("\"English\": ") + c.id), std::string::npos);
    }
    EXPECT_TRUE(fs::is_empty(Path("tmp")));
    EXPECT_FALSE(fs::exists(Path("pwned")));
}

TEST_F(EditTest, EditorLeftoversGoWithTheDirectory) {
    const std::string strEditor =
        Editor("backup.sh",
               "cp \"$FILE\" \"$FILE~\"; mkdir \"$FILE.d\"; cp \"$FILE\" \"$FILE.d/swap\"\n"
               "sed -i s/1001/1002/ \"$FILE\"");
    const ToolRun run = Velmora({"edit", m_config}, "VISUAL=" + ShellQuote(strEditor));
    EXPECT_EQ(run.status, 0) << run.err;
    ExpectNoPlainTextLeft();
}

TEST_F(EditTest, APlainSettingsDocumentIsRefused) {
    const std::string strPlain = Path("settings.json");
    const ToolRun run =
        Velmora({"edit", strPlain}, "VISUAL=" + ShellQuote(Editor("never.sh", "exit 0")));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("velmora encrypt"), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(strPlain), kSettings);
    EXPECT_FALSE(fs::exists(Path("editor.log")));
    EXPECT_TRUE(fs::is_empty(Path("tmp")));
}

TEST_F(EditTest, SigtermWhileEditingRemovesThePlainText) {
    // The editor ends the tool and waits to be ended in turn, as the tool passes SIGTERM on.
    const std::string strEditor =
        Editor("term.sh", "sed -i s/1001/1002/ \"$FILE\"; kill -TERM $PPID; exec sleep 60");
    const ToolRun run = Velmora({"edit", m_config}, "VISUAL=" + ShellQuote("exec " + strEditor));
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
    EXPECT_EQ(ReadAll(m_config), m_before);
    ExpectNoPlainTextLeft();
}

TEST_F(EditTest, HostThatIsNoRegularFileIsRefused) {
    ASSERT_EQ(mkfifo(Path("host.fifo").c_str(), 0600), 0);
    for (const std::string& host : {std::string("/dev/null"), Path("host.fifo")}) {
        const ToolRun run = Velmora({"preview", m_config, "--host", host});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "velmora: --host: " + host + ": is not a regular file\n");
    }
}

// Every signal that ends the tool by default, as a closed terminal (SIGHUP), Ctrl-\ (SIGQUIT)
// or anyone's kill sends it: the editor is ended first, then the directory goes, and the tool
// ends with the signal.
TEST_F(EditTest, EverySignalThatEndsTheToolRemovesThePlainText) {
    const int signals[] = {SIGHUP,  SIGQUIT, SIGTERM,   SIGUSR1,  SIGUSR2, SIGALRM,
                           SIGPIPE, SIGXCPU, SIGVTALRM, SIGRTMIN, SIGRTMAX};
    for (const int signalNumber : signals) {
        SCOPED_TRACE(signalNumber);
        fs::remove(Path("editor.log"));
        fs::remove(Path("editor.pid"));
        // The editor ends the tool and waits to be ended in turn.
        const std::string strEditor =
            Editor("signal.sh", "sed -i s/1001/1002/ \"$FILE\"; echo $$ > " +
                                    ShellQuote(Path("editor.pid")) + "; kill -" +
                                    std::to_string(signalNumber) + " $PPID; exec sleep 60");
        const ToolRun run =
            Velmora({"edit", m_config}, "VISUAL=" + ShellQuote("exec " + strEditor));
        EXPECT_EQ(run.status, 128 + signalNumber) << run.err;
        EXPECT_EQ(ReadAll(m_config), m_before);
        ExpectNoPlainTextLeft();
        // The tool waited for the editor it ended.
        const pid_t editor = static_cast<pid_t>(std::atoi(ReadAll(Path("editor.pid")).c_str()));
        ASSERT_GT(editor, 0);
        EXPECT_NE(kill(editor, 0), 0);
    }
}

// An editor that leaves a process writing into the directory: the directory may not go, and
// then the tool says so, naming it. Before the test looks, the writers are ended.
TEST_F(EditTest, ADirectoryThatCannotBeRemovedIsReported) {
    const std::string strPids = Path("writers.pid");
    const std::string strEditor =
        Editor("writers.sh",
               "sed -i s/1001/1002/ \"$FILE\"; D=$(dirname \"$FILE\")\n"
               "for w in 1 2 3 4; do (n=0; while :; do : > \"$D/w$w-$n\"; n=$((n+1)); "
               "done) </dev/null >/dev/null 2>&1 & echo $! >> " +
                   ShellQuote(strPids) + "; done");
    const ToolRun run = Velmora({"edit", m_config}, "VISUAL=" + ShellQuote(strEditor));
    std::istringstream pids(ReadAll(strPids));
    for (pid_t writer; pids >> writer;) {
        kill(writer, SIGKILL);
    }
    const std::vector<fs::path> left(fs::directory_iterator(Path("tmp")), fs::directory_iterator());
    // The settings were saved either way; what stayed is told, and only that.
    EXPECT_NE(Decrypted().find("1002"), std::string::npos);
    if (left.empty()) {
        EXPECT_EQ(run.status, 0) << run.err;
    } else {
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("velmora: " + left.front().string() +
                               ": the private directory of the plain text cannot be removed"),
                  std::string::npos)
            << run.err;
        fs::remove_all(left.front());
    }
}

// Where others may write and no sticky bit protects our entries, anyone could put another
// directory in the place of ours: refused before anything is decrypted into it. /tmp's sticky
// bit is enough.
TEST_F(EditTest, ATemporaryDirectoryOthersMayRearrangeIsRefused) {
    struct Case {
        mode_t mode;
        int status;
    };
    const Case cases[] = {{0777, 1}, {01777, 0}, {0700, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(chmod(Path("tmp").c_str(), c.mode), 0);
        fs::remove(Path("editor.log"));
        const std::string strEditor = Editor("change.sh", "sed -i s/100[0-9]/1002/ \"$FILE\"");
        const ToolRun run = Velmora({"edit", m_config}, "VISUAL=" + ShellQuote(strEditor));
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status != 0) {
            EXPECT_EQ(run.err, "velmora: no private temporary directory in " + Path("tmp") +
                                   ": others may write there and it has no sticky bit, so that "
                                   "anyone could replace the directory of the plain text (set "
                                   "TMPDIR to a directory of your own)\n");
            EXPECT_FALSE(fs::exists(Path("editor.log")));
            EXPECT_EQ(ReadAll(m_config), m_before);
        }
        EXPECT_TRUE(fs::is_empty(Path("tmp")));
    }
}

// The editor plays the other user: it moves the private directory away and puts one of its
// own, with settings of its choice, in its place. The tool reads back only from the directory
// it made, and it sees that the name no longer leads there.
TEST_F(EditTest, AReplacedDirectoryIsNotReadBack) {
    const std::string strEditor = Editor(
        "swap.sh", "D=$(dirname \"$FILE\"); sed -i s/1001/1002/ \"$FILE\"; mv \"$D\" " +
                       ShellQuote(Path("moved")) + "; mkdir \"$D\"; printf '%s' " +
                       ShellQuote("{\"Domain\": \"https://evil.example\"}") + " > \"$FILE\"");
    const ToolRun run = Velmora({"edit", m_config}, "VISUAL=" + ShellQuote(strEditor));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("is no longer the private directory the settings were put in"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadAll(m_config), m_before);
    // What was ours is emptied through the descriptor held on it.
    EXPECT_TRUE(fs::is_empty(Path("moved")));
}

// The write-back fails on a full file system and on a read-only one; the edited text stays in
// a private file whose path the tool prints. Each runs in a mount namespace of its own.
TEST_F(EditTest, AnEditThatCannotBeWrittenBackIsKept) {
    m_files.MakeDirectories("mount");
    const std::string strMount = Path("mount");
    const std::string strConfig = strMount + "/QNConfig.json";
    struct Case {
        const char* name;
        std::string setup;  // makes the configuration's file system unwritable
        const char* reason;
    };
    const std::string strCopy = "cp " + ShellQuote(m_config) + " " + ShellQuote(strConfig);
    const Case cases[] = {
        {"full",
         "mount -t tmpfs -o size=64k velmora-test " + ShellQuote(strMount) + " && " + strCopy +
             " && { cat /dev/zero > " + ShellQuote(strMount + "/filler") + " 2>/dev/null; true; }",
         "No space left on device"},
        {"read-only",
         strCopy + " && mount --bind " + ShellQuote(strMount) + " " + ShellQuote(strMount) +
             " && mount -o remount,bind,ro " + ShellQuote(strMount),
         "Read-only file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(strMount);
        m_files.MakeDirectories("mount");
        const std::string strEditor = Editor("change.sh", "sed -i s/1001/1002/ \"$FILE\"");
        std::string strTool = "env -u VISUAL -u EDITOR TMPDIR=" + ShellQuote(Path("tmp")) +
                              " VISUAL=" + ShellQuote(strEditor) + " " +
                              ShellQuote(VELMORA_TOOL_PATH) + " edit " + ShellQuote(strConfig);
        const std::string strScript = "mount --make-rprivate / && " + c.setup + " && " + strTool +
                                      " 2>" + ShellQuote(Path("stderr"));
        const std::string strCommand =
            "unshare --mount sh -c " + ShellQuote(strScript) + " >/dev/null 2>&1 </dev/null";
        const int iRaw = std::system(strCommand.c_str());
        const std::string strErr = ReadAll(Path("stderr"));
        if (strErr.empty()) {
            GTEST_SKIP() << "no private mount is allowed here";
        }
        EXPECT_TRUE(WIFEXITED(iRaw) && WEXITSTATUS(iRaw) == 1) << iRaw << strErr;
        EXPECT_NE(strErr.find(c.reason), std::string::npos) << strErr;
        const std::string strKept = "velmora: the edited settings are kept in ";
        const std::size_t posKept = strErr.find(strKept);
        ASSERT_NE(posKept, std::string::npos) << strErr;
        const std::string strPath =
            strErr.substr(posKept + strKept.size(),
                          strErr.find(' ', posKept + strKept.size()) - posKept - strKept.size());
        EXPECT_EQ(fs::path(strPath).parent_path().parent_path(), m_files.Path("tmp"));
        std::string strExpected = kSettings;
        strExpected.replace(strExpected.find("1001"), 4, "1002");
        EXPECT_EQ(ReadAll(strPath), strExpected);
        struct stat status;
        ASSERT_EQ(stat(strPath.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        ASSERT_EQ(stat(fs::path(strPath).parent_path().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0700u);
        // Nothing else of the edit stayed.
        EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(fs::path(strPath).parent_path()),
                                        fs::directory_iterator()),
                  std::vector<fs::path>{fs::path(strPath)});
        fs::remove_all(fs::path(strPath).parent_path());
    }
}

// Another change to the configuration while it is edited is never overwritten, even one that
// keeps the file's size and time: the bytes tell.
TEST_F(EditTest, AConfigurationChangedDuringTheEditIsNotOverwritten) {
    struct Case {
        const char* name;
        const char* change;  // what another hand does to "$CONFIG"
    };
    const Case cases[] = {
        {"rewritten", "printf '%s\\n' '{\"Velmora\": \"\"}' > \"$CONFIG\""},
        {"same size and time",
         "cp -p \"$CONFIG\" \"$CONFIG.old\"; sed -i 's/\\(\"Velmora\": \"\\)./\\1A/' \"$CONFIG\"; "
         "cmp -s \"$CONFIG\" \"$CONFIG.old\" && sed -i 's/\\(\"Velmora\": \"\\)./\\1B/' "
         "\"$CONFIG\"; touch -r \"$CONFIG.old\" \"$CONFIG\"; rm \"$CONFIG.old\""},
        {"removed", "rm \"$CONFIG\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Velmora({"encrypt", Path("settings.json"), "-o", m_config}).status, 0);
        const std::string strEditor =
            Editor("meanwhile.sh", std::string("CONFIG=") + ShellQuote(m_config) + "\n" + c.change +
                                       "\nsed -i s/1001/1002/ \"$FILE\"");
        const ToolRun run = Velmora({"edit", m_config}, "VISUAL=" + ShellQuote(strEditor));
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(" since it was decrypted for this edit: not written"),
                  std::string::npos)
            << run.err;
        const std::string strKept = "velmora: the edited settings are kept in ";
        const std::size_t posKept = run.err.find(strKept);
        ASSERT_NE(posKept, std::string::npos) << run.err;
        const std::string strPath =
            run.err.substr(posKept + strKept.size(),
                           run.err.find(' ', posKept + strKept.size()) - posKept - strKept.size());
        EXPECT_NE(ReadAll(strPath).find("1002"), std::string::npos);
        if (fs::exists(m_config)) {
            EXPECT_NE(ReadAll(m_config), m_before);
        }
        fs::remove_all(fs::path(strPath).parent_path());
        EXPECT_TRUE(fs::is_empty(Path("tmp")));
    }
}

}  // namespace

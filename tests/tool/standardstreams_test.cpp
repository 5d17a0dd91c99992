// "-" names standard input wherever the tool reads a file and standard output wherever -o
// writes one; a file of that name stays reachable as ./-.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "commands.h"
#include "files.h"
#include "runtool.h"
#include "shelltool.h"
#include "support/tempdir.h"
#include "support/workedexample.h"

namespace {

using tooltest::Outcome;
using tooltest::Velmora;

// Standard input reads the file at path while the object lives; the test's own standard input
// is nothing it needs back.
class StandardInputFrom {
public:
    explicit StandardInputFrom(const std::filesystem::path& path) {
        EXPECT_NE(std::freopen(path.string().c_str(), "rb", stdin), nullptr);
    }
    ~StandardInputFrom() { std::fclose(stdin); }
};

// The working directory is a test's own while the object lives.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& path)
        : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~WorkingDirectory() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

struct Fixture {
    testsupport::TempDir directory;
    std::string settings = tooltest::ReadAll(VELMORA_EXAMPLES_DIR "/settings.json");
    std::string config = testsupport::ConfigFile(settings);
    Fixture() {
        directory.WriteFile("settings.json", settings);
        directory.WriteFile("QNConfig.json", config);
    }
    std::string Path(const std::string& name) const { return directory.Path(name).string(); }
};

TEST(StandardStreams, DashReadsStandardInputForEveryInput) {
    Fixture fixture;
    const struct Case {
        const char* stdinFile;
        std::vector<std::string> dashArguments;  // the command with "-" for the input
        std::vector<std::string> fileArguments;  // the same command naming the file
    } cases[] = {
        {"settings.json", {"encrypt", "-"}, {"encrypt", "FILE"}},
        {"QNConfig.json", {"decrypt", "-"}, {"decrypt", "FILE"}},
        {"QNConfig.json", {"check", "-"}, {"check", "FILE"}},
        {"settings.json",
         {"preview", "-", "--lang", "German"},
         {"preview", "FILE", "--lang", "German"}},
        {"QNConfig.json", {"diff", "-", "SETTINGS"}, {"diff", "FILE", "SETTINGS"}},
        // Named twice, standard input is read once and gives both the same bytes.
        {"QNConfig.json", {"diff", "-", "-"}, {"diff", "FILE", "FILE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.dashArguments));
        std::vector<std::string> fileArguments;
        for (const std::string& argument : c.fileArguments) {
            fileArguments.push_back(argument == "FILE"       ? fixture.Path(c.stdinFile)
                                    : argument == "SETTINGS" ? fixture.Path("settings.json")
                                                             : argument);
        }
        std::vector<std::string> dashArguments;
        for (const std::string& argument : c.dashArguments) {
            dashArguments.push_back(argument == "SETTINGS" ? fixture.Path("settings.json")
                                                           : argument);
        }
        // A report names the input as it was named.
        std::string strExpected = Velmora(fileArguments).out;
        const std::string strNamed = fixture.Path(c.stdinFile);
        for (std::size_t pos; (pos = strExpected.find(strNamed)) != std::string::npos;) {
            strExpected.replace(pos, strNamed.size(), "-");
        }
        const int iExpectedStatus = Velmora(fileArguments).status;
        const StandardInputFrom input(fixture.directory.Path(c.stdinFile));
        const Outcome outcome = Velmora(dashArguments);
        EXPECT_EQ(outcome.status, iExpectedStatus) << outcome.err;
        // Encryption is salted by nothing: the same settings give the same text.
        EXPECT_EQ(outcome.out, strExpected);
    }
}

TEST(StandardStreams, StandardInputIsBoundedAsFilesAre) {
    Fixture fixture;
    fixture.directory.WriteFile(
        "large.json", std::string(static_cast<std::size_t>(tool::kMaxInputSize) + 1, ' '));
    const StandardInputFrom input(fixture.directory.Path("large.json"));
    const Outcome outcome = Velmora({"check", "-"});
    EXPECT_EQ(outcome.status, tool::kExitUsage);
    EXPECT_EQ(
        outcome.err.rfind("velmora: standard input: is too large for a configuration file", 0), 0u)
        << outcome.err;
}

TEST(StandardStreams, DashOutputIsStandardOutputAndDotSlashDashIsAFile) {
    Fixture fixture;
    const WorkingDirectory here(fixture.directory.Path());
    const std::vector<std::vector<std::string>> commands = {
        {"encrypt", "settings.json"},
        {"decrypt", "QNConfig.json"},
        {"check", "QNConfig.json", "--format", "json"},
        {"preview", "settings.json", "--lang", "German"},
        {"diff", "QNConfig.json", "settings.json", "--format", "json"},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(::testing::PrintToString(command));
        const Outcome expected = Velmora(command);
        std::vector<std::string> toStandardOutput = command;
        toStandardOutput.insert(toStandardOutput.end(), {"-o", "-"});
        const Outcome outcome = Velmora(toStandardOutput);
        EXPECT_EQ(outcome.status, expected.status) << outcome.err;
        EXPECT_EQ(outcome.out, expected.out);
        EXPECT_FALSE(std::filesystem::exists("-"));

        std::vector<std::string> toFile = command;
        toFile.insert(toFile.end(), {"-o", "./-"});
        const Outcome written = Velmora(toFile);
        EXPECT_EQ(written.status, expected.status) << written.err;
        EXPECT_EQ(written.out, "");
        EXPECT_EQ(fixture.directory.ReadFile("-"), expected.out);
        std::filesystem::remove("-");
    }
    // A file named - is read as ./-, not as standard input.
    fixture.directory.WriteFile("-", fixture.settings);
    const Outcome read = Velmora({"encrypt", "./-"});
    EXPECT_EQ(read.status, tool::kExitSuccess) << read.err;
    EXPECT_EQ(read.out, Velmora({"encrypt", "settings.json"}).out);
}

TEST(StandardStreams, EditRefusesStandardInput) {
    const Outcome outcome = Velmora({"edit", "-"});
    EXPECT_EQ(outcome.status, tool::kExitUsage);
    EXPECT_EQ(outcome.err.rfind("velmora: edit: CONFIG \"-\": standard input", 0), 0u)
        << outcome.err;
}

}  // namespace

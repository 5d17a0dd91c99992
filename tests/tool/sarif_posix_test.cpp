// The SARIF logs of velmora check, judged by the SARIF Multitool's validator. The validator
// exits 0 even for an invalid log, so its own output log is read: any result of level error
// or warning fails the test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "check.h"
#include "findingsreport.h"
#include "rapidjson/document.h"
#include "runtool.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ShellQuoted(const std::string& text) {
    std::string strQuoted = "'";
    for (const char ch : text) {
        strQuoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return strQuoted + "'";
}

class SarifValidation : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(VELMORA_SARIF_MULTITOOL).empty()) {
            GTEST_SKIP() << "the SARIF Multitool is not installed (npm install "
                            "@microsoft/sarif-multitool, as scripts/install-deps does)";
        }
        m_dir =
            fs::temp_directory_path() /
            ("velmora-sarif-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) +
             "-" + testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
             std::to_string(static_cast<long>(::getpid())));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        if (!m_dir.empty()) {
            fs::remove_all(m_dir);
        }
    }

    // "level ruleId: text" of every error and warning the validator reports about the logs;
    // with notes, of every note too.
    std::vector<std::string> Complaints(const std::vector<fs::path>& logs, bool notes = false) {
        const fs::path out = m_dir / "validation.out";
        std::string strCommand = ShellQuoted(VELMORA_SARIF_MULTITOOL) + " validate";
        for (const fs::path& log : logs) {
            strCommand += " " + ShellQuoted(log.string());
        }
        strCommand += " -o " + ShellQuoted(out.string()) + " --log ForceOverwrite --threads 2 " +
                      (notes ? "--level Error Warning Note " : "") + ">" +
                      ShellQuoted((m_dir / "validation.console").string()) + " 2>&1";
        EXPECT_EQ(std::system(strCommand.c_str()), 0) << strCommand << "\n"
                                                      << ReadFile(m_dir / "validation.console");
        rapidjson::Document document;
        const std::string strOut = ReadFile(out);
        document.Parse(strOut.c_str(), strOut.size());
        EXPECT_FALSE(document.HasParseError()) << strOut;
        std::vector<std::string> complaints;
        if (document.HasParseError() || !document.HasMember("runs")) {
            complaints.push_back("no validation log");
            return complaints;
        }
        for (const auto& run : document["runs"].GetArray()) {
            if (!run.HasMember("results")) {
                continue;
            }
            for (const auto& result : run["results"].GetArray()) {
                // A result without a level is a warning.
                const std::string strLevel =
                    result.HasMember("level") ? result["level"].GetString() : "warning";
                if (strLevel == "error" || strLevel == "warning" || notes) {
                    const auto& message = result["message"];
                    complaints.push_back(strLevel + " " + result["ruleId"].GetString() + ": " +
                                         (message.HasMember("text") ? message["text"].GetString()
                                                                    : message["id"].GetString()));
                }
            }
        }
        return complaints;
    }

    fs::path m_dir;
};

// The log of every fixture, with the fixture's path relative to the fixtures as its URI.
TEST_F(SarifValidation, EveryFixturesLogIsValid) {
    const fs::path fixtures = VELMORA_TOOL_FIXTURES;
    std::vector<fs::path> logs;
    for (const auto& entry : fs::recursive_directory_iterator(fixtures)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::string strRelative = entry.path().lexically_relative(fixtures).generic_string();
        const std::vector<tool::Finding> findings =
            tool::CheckFile(ReadFile(entry.path())).findings;
        logs.push_back(m_dir / ("log" + std::to_string(logs.size()) + ".sarif"));
        WriteFile(logs.back(),
                  tool::FormatFindingsSarif(tool::PathUriReference(strRelative), findings));
    }
    // Names that need percent-encoding.
    const std::vector<tool::Finding> findings =
        tool::CheckFile(ReadFile(fixtures / "repeated.json")).findings;
    logs.push_back(m_dir / "encoded.sarif");
    WriteFile(logs.back(),
              tool::FormatFindingsSarif(tool::PathUriReference("sub dir\\Gr\xC3\xBC\xC3\x9F"
                                                               "e #1.json"),
                                        findings));
    EXPECT_EQ(Complaints(logs), std::vector<std::string>());
}

// The logs of the command line: several files, one of them unreadable (a notification), under
// a base, with fingerprints; and, among the validator's notes too, nothing about the tool's or
// the rules' properties (names, help addresses, the tool's home).
TEST_F(SarifValidation, TheCommandLinesLogsAreValid) {
    const fs::path fixtures = VELMORA_TOOL_FIXTURES;
    const std::string strRules = (fixtures / "rules").string();
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } kCases[] = {
        {"files.sarif",
         {(fixtures / "repeated.json").string(), (fixtures / "config_inner_finding.json").string(),
          (fixtures / "unsafe_address.json").string()}},
        {"unreadable.sarif",
         {(fixtures / "repeated.json").string(), (m_dir / "missing.json").string(),
          m_dir.string()}},
        {"base.sarif",
         {(fixtures / "repeated.json").string(), (fixtures / "rules" / "wrong_types.json").string(),
          "--base", fixtures.string()}},
        {"inside.sarif",
         {(fixtures / "rules" / "wrong_types.json").string(), "--base", strRules + "/"}},
        {"empty.sarif", {(m_dir / "missing.json").string()}},
        {"hidden.sarif",
         {(fixtures / "repeated.json").string(), "--severity", "error", "--base", strRules}},
    };
    std::vector<fs::path> logs;
    for (const auto& item : kCases) {
        std::vector<std::string> arguments = {"check", "--format", "sarif"};
        arguments.insert(arguments.end(), item.arguments.begin(), item.arguments.end());
        const tooltest::Outcome outcome = tooltest::Velmora(arguments);
        EXPECT_NE(outcome.out, "") << item.name;
        logs.push_back(m_dir / item.name);
        WriteFile(logs.back(), outcome.out);
    }
    EXPECT_EQ(Complaints(logs), std::vector<std::string>());
    std::vector<std::string> propertyNotes;
    for (const std::string& note : Complaints(logs, true)) {
        // SARIF2005: the tool's properties; SARIF2012: the rules' names and help addresses.
        if (note.find(" SARIF2005:") != std::string::npos ||
            note.find(" SARIF2012:") != std::string::npos) {
            propertyNotes.push_back(note);
        }
    }
    EXPECT_EQ(propertyNotes, std::vector<std::string>());

    // The note gate itself: a rule without its name is noted.
    std::string strLog = ReadFile(logs.front());
    const std::string strName = "\"name\":\"ByteOrderMark\",";
    const std::size_t at = strLog.find(strName);
    ASSERT_NE(at, std::string::npos);
    WriteFile(m_dir / "nameless.sarif", strLog.erase(at, strName.size()));
    const std::vector<std::string> notes = Complaints({m_dir / "nameless.sarif"}, true);
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const std::string& note) {
        return note.find(" SARIF2012:") != std::string::npos;
    }));
}

// The gate itself: a log broken in a known way is reported.
TEST_F(SarifValidation, ABrokenLogIsReported) {
    const fs::path fixtures = VELMORA_TOOL_FIXTURES;
    const std::vector<tool::Finding> findings =
        tool::CheckFile(ReadFile(fixtures / "repeated.json")).findings;
    ASSERT_FALSE(findings.empty());
    std::string strLog = tool::FormatFindingsSarif("repeated.json", findings);
    const std::string strLine = "\"startLine\":" + std::to_string(findings[0].line);
    const std::size_t at = strLog.find(strLine);
    ASSERT_NE(at, std::string::npos);
    strLog.replace(at, strLine.size(), "\"startLine\":0");
    WriteFile(m_dir / "broken.sarif", strLog);
    EXPECT_FALSE(Complaints({m_dir / "broken.sarif"}).empty());
}

}  // namespace

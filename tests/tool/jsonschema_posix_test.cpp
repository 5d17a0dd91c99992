// The JSON reports of velmora check, preview and diff over every fixture, judged against the
// schemas in docs/ by python3-jsonschema, a validator of the tool's own writing neither.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtool.h"

namespace {

namespace fs = std::filesystem;
using tooltest::Outcome;
using tooltest::Velmora;

const fs::path kFixtures = VELMORA_TOOL_FIXTURES;
const fs::path kDocs = kFixtures.parent_path().parent_path().parent_path() / "docs";

// Checks the schema against its metaschema, then validates each instance; prints every error
// with the instance it stands in, and exits 1 when there is one.
constexpr char kValidator[] = R"(
import json, sys
import jsonschema
with open(sys.argv[1]) as f:
    schema = json.load(f)
validator_class = jsonschema.validators.validator_for(schema)
validator_class.check_schema(schema)
validator = validator_class(schema)
failed = False
for path in sys.argv[2:]:
    with open(path) as f:
        instance = json.load(f)
    for error in validator.iter_errors(instance):
        failed = True
        print(path, "/".join(str(p) for p in error.absolute_path), error.message)
sys.exit(1 if failed else 0)
)";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ShellQuoted(const std::string& text) {
    std::string strQuoted = "'";
    for (const char ch : text) {
        strQuoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return strQuoted + "'";
}

std::vector<std::string> Fixtures() {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(kFixtures)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

class JsonSchemaValidation : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("velmora-jsonschema-" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(static_cast<long>(::getpid())));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        std::ofstream(m_dir / "validate.py") << kValidator;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Keeps a report for Validate, as its own file.
    void Keep(const Outcome& outcome) {
        const fs::path path = m_dir / ("report" + std::to_string(m_reports.size()) + ".json");
        std::ofstream(path, std::ios::binary) << outcome.out;
        m_reports.push_back(path.string());
    }

    // Validates every kept report against the schema in docs/.
    void Validate(const std::string& schema) {
        ASSERT_FALSE(m_reports.empty());
        const fs::path console = m_dir / "validation.out";
        std::string strCommand = "python3 " + ShellQuoted((m_dir / "validate.py").string()) + " " +
                                 ShellQuoted((kDocs / schema).string());
        for (const std::string& report : m_reports) {
            strCommand += " " + ShellQuoted(report);
        }
        strCommand += " >" + ShellQuoted(console.string()) + " 2>&1";
        EXPECT_EQ(std::system(strCommand.c_str()), 0)
            << "python3-jsonschema (scripts/install-deps installs it) on " << schema << ":\n"
            << ReadFile(console);
    }

    fs::path m_dir;
    std::vector<std::string> m_reports;
};

TEST_F(JsonSchemaValidation, CheckReportsOfEveryFixture) {
    const std::vector<std::string> fixtures = Fixtures();
    std::vector<std::string> arguments = {"check", "--format", "json"};
    arguments.insert(arguments.end(), fixtures.begin(), fixtures.end());
    const Outcome all = Velmora(arguments);
    ASSERT_EQ(all.status, 1) << all.err;  // some fixtures have errors
    Keep(all);
    for (const std::string& fixture : fixtures) {
        Keep(Velmora({"check", "--format", "json", fixture}));
    }
    Validate("check.schema.json");
}

TEST_F(JsonSchemaValidation, PreviewReportsOfEveryFixture) {
    std::size_t nPreviews = 0;
    for (const std::string& fixture : Fixtures()) {
        for (const std::vector<std::string>& more : {std::vector<std::string>{},
                                                     {"--version", "2.5.14.301"},
                                                     {"--lang", "German"},
                                                     {"--link", "LinkCustom"}}) {
            std::vector<std::string> arguments = {"preview", "--format", "json", fixture};
            arguments.insert(arguments.end(), more.begin(), more.end());
            const Outcome outcome = Velmora(arguments);
            // A file the library loads no settings from has no preview.
            if (outcome.status == 0) {
                Keep(outcome);
                ++nPreviews;
            }
        }
    }
    EXPECT_GT(nPreviews, 30u);
    Validate("preview.schema.json");
}

TEST_F(JsonSchemaValidation, DiffReportsOfEveryPairOfFixtures) {
    const std::vector<std::string> fixtures = Fixtures();
    std::size_t nChanged = 0;
    for (const std::string& before : fixtures) {
        for (const std::string& after : fixtures) {
            const Outcome outcome = Velmora({"diff", "--format", "json", before, after});
            if (outcome.status <= 1 && !outcome.out.empty()) {
                Keep(outcome);
                nChanged += outcome.status;
            }
        }
    }
    EXPECT_GT(nChanged, 100u);
    Validate("diff.schema.json");
}

}  // namespace

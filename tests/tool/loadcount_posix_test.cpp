// Each command reads a file once: one library load of each text it tells about, and one JSON
// tree and one position index of each text it checks. The linker hands every call of those
// from outside their own units to counters first.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "diff.h"
#include "edit.h"
#include "jsondocument.h"
#include "public/agentconfig.h"
#include "support/tempdir.h"
#include "support/workedexample.h"

namespace {

struct Counts {
    int configLoads = 0;    // the library's load of a configuration file's bytes
    int settingsLoads = 0;  // its load of a plain settings text
    int trees = 0;          // the tool's JSON tree of a text
    int positions = 0;      // the tool's position index of a text
};

bool operator==(const Counts& a, const Counts& b) {
    return a.configLoads == b.configLoads && a.settingsLoads == b.settingsLoads &&
           a.trees == b.trees && a.positions == b.positions;
}

std::ostream& operator<<(std::ostream& out, const Counts& counts) {
    return out << "{config loads " << counts.configLoads << ", settings loads "
               << counts.settingsLoads << ", trees " << counts.trees << ", position indexes "
               << counts.positions << "}";
}

Counts g_counts;

}  // namespace

// The linker's --wrap targets go by their mangled names (see tests/tool/CMakeLists.txt):
// AgentConfig::ReadConfigContentWithReport(std::string),
// AgentConfig::ReadSettingsWithReport(std::string), tool::ParseJson(const std::string&,
// std::size_t) and the constructor tool::TextPositions::TextPositions(const std::string&). Each
// __wrap_SYMBOL counts the call and hands it on to __real_SYMBOL.
#define VELMORA_COUNT_CALLS(Result, symbol, counter, parameters, arguments) \
    Result __real_##symbol parameters;                                      \
    Result __wrap_##symbol parameters {                                     \
        ++g_counts.counter;                                                 \
        return __real_##symbol arguments;                                   \
    }

extern "C" {
VELMORA_COUNT_CALLS(
    LoadReport,
    _ZN11AgentConfig27ReadConfigContentWithReportENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE,
    configLoads, (AgentConfig * config, std::string content), (config, std::move(content)))
VELMORA_COUNT_CALLS(
    LoadReport,
    _ZN11AgentConfig22ReadSettingsWithReportENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE,
    settingsLoads, (AgentConfig * config, std::string text), (config, std::move(text)))
VELMORA_COUNT_CALLS(tool::JsonParseResult,
                    _ZN4tool9ParseJsonERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEm,
                    trees, (const std::string& text, std::size_t startOffset), (text, startOffset))
VELMORA_COUNT_CALLS(
    void, _ZN4tool13TextPositionsC1ERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE,
    positions, (tool::TextPositions * positions, const std::string& text), (positions, text))
}

namespace {

constexpr char kMark[] = "\xEF\xBB\xBF";

struct CountCase {
    const char* what;
    std::function<int(tool::Streams)> run;
    Counts expected;
};

TEST(LoadCount, EveryCommandLoadsAndParsesEachTextOnce) {
    testsupport::TempDir dir;
    const std::string strSettings = testsupport::kWorkedExampleSettings;
    dir.WriteFile("QNConfig.json", testsupport::ConfigFile(strSettings));
    dir.WriteFile("marked.json", kMark + testsupport::ConfigFile(strSettings));
    dir.WriteFile("inner-marked.json", testsupport::ConfigFile(kMark + strSettings));
    dir.WriteFile("settings.json", strSettings);
    dir.WriteFile("marked-settings.json", kMark + strSettings);
    auto path = [&](const char* name) { return dir.Path(name).string(); };
    auto check = [&](const char* name) {
        return [&, name](tool::Streams streams) { return tool::RunCheck(path(name), streams); };
    };
    auto preview = [&](const char* name, const char* format) {
        return [&, name, format](tool::Streams streams) {
            tool::PreviewOptions options;
            options.path = path(name);
            options.format = format;
            return tool::RunPreview(options, streams);
        };
    };
    auto encrypt = [&](const char* name) {
        return [&, name](tool::Streams streams) {
            return tool::RunEncrypt(path(name), path("out.json"), true, streams);
        };
    };
    const std::vector<CountCase> cases = {
        // A configuration file: its bytes loaded once, its outer text and its settings each
        // parsed and indexed once.
        {"check", check("QNConfig.json"), {1, 0, 2, 2}},
        // Behind a byte-order mark the library reads nothing; the bytes after it are loaded
        // once more to tell what it would read without the mark.
        {"check of a marked file", check("marked.json"), {2, 0, 2, 2}},
        {"check of marked settings inside", check("inner-marked.json"), {1, 1, 2, 2}},
        // A plain settings document: loaded as a configuration file, which tells its kind, and
        // as settings.
        {"check of settings", check("settings.json"), {1, 1, 1, 1}},
        {"check of marked settings", check("marked-settings.json"), {2, 2, 1, 1}},
        {"preview", preview("QNConfig.json", "text"), {1, 0, 2, 2}},
        {"preview as JSON", preview("QNConfig.json", "json"), {1, 0, 2, 2}},
        // Its note asks only whether there is an error: the mark is one, so the settings
        // inside are never checked.
        {"preview of a marked file", preview("marked.json", "text"), {2, 0, 1, 1}},
        {"diff",
         [&](tool::Streams streams) {
             tool::DiffOptions options;
             options.oldPath = path("QNConfig.json");
             options.newPath = path("settings.json");
             return tool::RunDiff(options, streams);
         },
         {2, 1, 3, 3}},
        // As check of settings: its kind tells a configuration file, which is refused.
        {"encrypt", encrypt("settings.json"), {1, 1, 1, 1}},
        {"encrypt of marked settings", encrypt("marked-settings.json"), {2, 2, 1, 1}},
        {"decrypt",
         [&](tool::Streams streams) {
             return tool::RunDecrypt(path("QNConfig.json"), std::string(), streams);
         },
         {1, 0, 0, 0}},
        // An editor that changes nothing: nothing to check.
        {"edit",
         [&](tool::Streams streams) {
             return tool::RunEdit(path("QNConfig.json"), false, streams);
         },
         {1, 0, 0, 0}},
    };
    ASSERT_EQ(setenv("VISUAL", "true", 1), 0);
    for (const CountCase& countCase : cases) {
        std::ostringstream out;
        std::ostringstream err;
        g_counts = Counts();
        countCase.run(tool::Streams{out, err});
        EXPECT_EQ(g_counts, countCase.expected) << countCase.what << "\n" << err.str();
    }
    unsetenv("VISUAL");
}

}  // namespace

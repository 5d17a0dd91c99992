// The library's reader stores, for every input, exactly what its former reader stored: every
// seed of the fuzz corpora and every fixture of the tool, and thousands of deterministic
// mutations of them (byte flips, cuts, inserted NUL, Ctrl-Z and CR), as configuration files
// and as plain settings documents. The former reader is kept verbatim under tests/support.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/payloadcipher.h"
#include "public/agentconfig.h"
#include "support/previousreader.h"
#include "support/testsupport.h"
#include "support/workedexample.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FilesIn(const std::string& directory) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(VELMORA_SOURCE_DIR) + "/" + directory)) {
        if (entry.is_regular_file()) {
            paths.push_back(entry.path());
        }
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> contents;
    for (const auto& path : paths) {
        contents.push_back(ReadFile(path));
    }
    return contents;
}

// Deterministic damage of every kind the reader must survive.
std::vector<std::string> Mutations(const std::string& text, std::mt19937* generator, int count) {
    static const char kInserted[] = {'\0', '\x1A', '\r', '\n', '"', '{', '}', '\\'};
    std::vector<std::string> mutations;
    for (int i = 0; i < count; ++i) {
        std::string strMutated = text;
        const std::size_t pos = strMutated.empty() ? 0 : (*generator)() % (strMutated.size() + 1);
        switch ((*generator)() % 4) {
            case 0:  // a byte flip
                if (pos < strMutated.size()) {
                    strMutated[pos] =
                        static_cast<char>(strMutated[pos] ^ (1 << ((*generator)() % 8)));
                }
                break;
            case 1:  // a cut
                strMutated.resize(pos);
                break;
            case 2:  // an inserted byte
                strMutated.insert(pos, 1, kInserted[(*generator)() % sizeof kInserted]);
                break;
            default:  // a removed byte
                if (pos < strMutated.size()) {
                    strMutated.erase(pos, 1);
                }
                break;
        }
        mutations.push_back(std::move(strMutated));
    }
    return mutations;
}

enum class Kind { ConfigFile, Settings };

// A stored map as the former reader's ordered map, to compare them whole.
std::map<std::string, std::int32_t> OrderedMapOf(const TextMap<std::int32_t>& ids) {
    std::map<std::string, std::int32_t> ordered;
    ids.ForEach([&](std::string_view key, std::int32_t id) {
        EXPECT_TRUE(ordered.emplace(key, id).second) << "stored twice: " << key;
    });
    return ordered;
}

std::map<std::string, std::string> OrderedMapOf(const TextMap<TextSpan>& texts) {
    std::map<std::string, std::string> ordered;
    texts.ForEach([&](std::string_view key, TextSpan span) {
        EXPECT_TRUE(ordered.emplace(key, texts.View(span)).second) << "stored twice: " << key;
    });
    return ordered;
}

// Expects what a load stored to be what the former reader stored.
void ExpectStoredAs(const StoredSettings& stored, const PreviousAgentConfig& previous,
                    const std::string& strWhat) {
    EXPECT_EQ(stored.domain, previous.m_domain) << strWhat;
    EXPECT_EQ(stored.isSingleProductId, previous.m_isSingleProductId) << strWhat;
    EXPECT_EQ(stored.singleProductId, previous.m_singleProductId) << strWhat;
    EXPECT_EQ(OrderedMapOf(stored.productIds), previous.m_productIds) << strWhat;
    EXPECT_EQ(OrderedMapOf(stored.homeForShow), previous.m_homeForShow) << strWhat;
    EXPECT_EQ(OrderedMapOf(stored.customs), previous.m_customs) << strWhat;
    EXPECT_EQ(OrderedMapOf(stored.agentAddresses), previous.m_agentAddresses) << strWhat;
}

// Loads the input with both readers, the library's both with the tool's report and as the host
// loads it, without one, and compares everything they store, and how many debug assertions each
// raised; whether the settings were stored.
bool ExpectSameStored(const std::string& input, Kind kind) {
    testsupport::AssertionRecorder assertions;
    PreviousAgentConfig previous;
    if (kind == Kind::ConfigFile) {
        previous.LoadConfigContent(input);
    } else {
        previous.ReadSettings(input);
    }
    const std::size_t nPreviousAssertions = assertions.Assertions().size();
    const std::string strWhat =
        (kind == Kind::ConfigFile ? "config file: " : "settings: ") + input.substr(0, 120);

    assertions.Clear();
    AgentConfig config = AgentConfig::Empty();
    const LoadReport report = kind == Kind::ConfigFile ? config.ReadConfigContentWithReport(input)
                                                       : config.ReadSettingsWithReport(input);
    EXPECT_EQ(assertions.Assertions().size(), nPreviousAssertions) << strWhat;
    const StoredSettings& stored = config.Stored();
    ExpectStoredAs(stored, previous, strWhat);
    // A load that stops stores nothing.
    if (!report.Stored()) {
        EXPECT_TRUE(stored.domain.empty() && stored.productIds.Empty() &&
                    stored.homeForShow.Empty() && stored.customs.Empty() &&
                    stored.agentAddresses.Empty() && !stored.isSingleProductId)
            << strWhat;
    }

    assertions.Clear();
    const AgentConfig hostConfig = kind == Kind::ConfigFile ? AgentConfig::FromConfigContent(input)
                                                            : AgentConfig::FromSettings(input);
    EXPECT_EQ(assertions.Assertions().size(), nPreviousAssertions) << strWhat;
    ExpectStoredAs(hostConfig.Stored(), previous, "without a report, " + strWhat);
    return report.Stored();
}

struct Seeds {
    std::vector<std::string> configFiles;
    std::vector<std::string> settings;
};

Seeds AllSeeds() {
    Seeds seeds;
    seeds.configFiles = FilesIn("fuzz/corpus/config");
    seeds.settings = FilesIn("fuzz/corpus/settings");
    for (const std::string& payload : FilesIn("fuzz/corpus/payload")) {
        seeds.configFiles.push_back(testsupport::ConfigFileOfPayload(payload));
    }
    // A fixture may be either; each is read both ways.
    for (const std::string& fixture : FilesIn("tests/tool/fixtures")) {
        seeds.configFiles.push_back(fixture);
        seeds.settings.push_back(fixture);
    }
    // What the configuration files decrypt to is settings too.
    for (const std::string& configFile : std::vector<std::string>(seeds.configFiles)) {
        PreviousAgentConfig probe;
        const std::size_t posPayload = configFile.find("\"Velmora\"");
        if (posPayload == std::string::npos) {
            continue;
        }
        const std::size_t posOpen = configFile.find('"', configFile.find(':', posPayload));
        const std::size_t posClose = configFile.find('"', posOpen + 1);
        if (posOpen != std::string::npos && posClose != std::string::npos) {
            const std::string strPlain =
                DecryptText(configFile.substr(posOpen + 1, posClose - posOpen - 1));
            if (!strPlain.empty()) {
                seeds.settings.push_back(strPlain);
            }
        }
    }
    return seeds;
}

TEST(ReaderDifferential, SeedsStoreWhatTheFormerReaderStored) {
    const Seeds seeds = AllSeeds();
    ASSERT_GE(seeds.configFiles.size(), 30u);
    ASSERT_GE(seeds.settings.size(), 30u);
    for (const std::string& file : seeds.configFiles) {
        ExpectSameStored(file, Kind::ConfigFile);
    }
    for (const std::string& text : seeds.settings) {
        ExpectSameStored(text, Kind::Settings);
    }
}

TEST(ReaderDifferential, MutationsStoreWhatTheFormerReaderStored) {
    const Seeds seeds = AllSeeds();
    std::mt19937 generator(20261224);
    std::size_t nInputs = 0;
    std::size_t nStored = 0;
    for (const std::string& file : seeds.configFiles) {
        for (const std::string& mutated : Mutations(file, &generator, 40)) {
            nStored += ExpectSameStored(mutated, Kind::ConfigFile) ? 1 : 0;
            ++nInputs;
        }
    }
    // Damage inside the payload mostly stops at the cipher, so the settings are also damaged
    // before encryption, and read both plain and as a configuration file.
    for (const std::string& text : seeds.settings) {
        for (const std::string& mutated : Mutations(text, &generator, 40)) {
            nStored += ExpectSameStored(mutated, Kind::Settings) ? 1 : 0;
            nStored += ExpectSameStored(testsupport::ConfigFile(mutated), Kind::ConfigFile) ? 1 : 0;
            nInputs += 2;
        }
    }
    EXPECT_GE(nInputs, 3000u);
    // Much of the damage leaves settings that still load: the comparison is about what they hold.
    EXPECT_GE(nStored, 500u) << nStored << " of " << nInputs;
}

// The report's sections and entries, to compare two reports whole.
std::string Told(const LoadReport& report) {
    std::string strTold = std::to_string(static_cast<int>(report.stop)) + " " +
                          std::to_string(static_cast<int>(report.productIds)) +
                          std::to_string(static_cast<int>(report.homeForShow)) +
                          std::to_string(static_cast<int>(report.customs)) +
                          std::to_string(static_cast<int>(report.agent)) + "\n";
    for (const EntryReport& entry : report.entries) {
        strTold += std::to_string(static_cast<int>(entry.section)) + " " + entry.language + " " +
                   std::to_string(entry.index) + " " + entry.key + " " +
                   std::to_string(static_cast<int>(entry.outcome)) + "\n";
    }
    return strTold;
}

// The root's members in every order, each followed somewhere later by a member of the same
// name that differs in type or content: the first of each name counts, and the sections are
// read, reported and stored in the library's order whatever the document's.
TEST(ReaderDifferential, SectionsInEveryOrderAndRepeatedReadAsInTheFixedOrder) {
    const std::vector<std::string> firsts = {
        R"("Domain": "d")",
        R"("ProdutctIds": {"English": 1, "German": "2", "English": 3})",
        R"("HomeForShow": {"Base": "b", "French": 4})",
        R"("Customs": [{"key": "K", "Parameter": "p"}, 5, {"key": "K", "Parameter": "q"}])",
        R"("Agent": {"Base": [{"key": "Buy", "address": "a"}], "German": [], "French": 6})",
    };
    const std::vector<std::string> repeats = {
        R"("Domain": 7)",
        R"("ProdutctIds": 8)",
        R"("HomeForShow": {"Base": "later"})",
        R"("Customs": {"key": "L", "Parameter": "r"})",
        R"("Agent": {"Base": [{"key": "Home", "address": "h"}]})",
    };
    const auto document = [](const std::vector<std::string>& members) {
        std::string strText = "{";
        for (const std::string& member : members) {
            strText += (strText.size() > 1 ? ", " : "") + member;
        }
        return strText + "}";
    };
    AgentConfig canonical = AgentConfig::Empty();
    const std::string strCanonicalTold = Told(canonical.ReadSettingsWithReport(document(firsts)));
    ASSERT_EQ(strCanonicalTold.substr(0, 6), "0 2222");

    std::vector<std::size_t> order = {0, 1, 2, 3, 4};
    int nDocuments = 0;
    do {
        // The repeats after all the firsts, or each right behind its first.
        std::vector<std::string> behind;
        std::vector<std::string> interleaved;
        for (const std::size_t index : order) {
            behind.push_back(firsts[index]);
            interleaved.push_back(firsts[index]);
            interleaved.push_back(repeats[index]);
        }
        for (const std::size_t index : order) {
            behind.push_back(repeats[order.size() - 1 - index]);
        }
        for (const std::string& text : {document(behind), document(interleaved)}) {
            AgentConfig config = AgentConfig::Empty();
            EXPECT_EQ(Told(config.ReadSettingsWithReport(text)), strCanonicalTold) << text;
            EXPECT_TRUE(ExpectSameStored(text, Kind::Settings)) << text;
            EXPECT_TRUE(ExpectSameStored(testsupport::ConfigFile(text), Kind::ConfigFile)) << text;
            ++nDocuments;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(nDocuments, 240);
}

// Reads add to what is stored, and a read that fails, however much of the text it got through
// before, stores nothing: the same reads in turn store what the former reader's store.
TEST(ReaderDifferential, ReadsInTurnAddAndFailedOnesStoreNothing) {
    const std::string strSections =
        R"("ProdutctIds": {"English": 10, "Dutch": 11},)"
        R"( "HomeForShow": {"Base": "home2", "Dutch": "nl"},)"
        R"( "Customs": [{"key": "Forum", "Parameter": "p2"}, {"key": "New", "Parameter": "n"}],)"
        R"( "Agent": {"Base": [{"key": "Buy", "address": "b2"}], "Dutch": [{"key": "Home",)"
        R"( "address": "nl-home"}]})";
    struct Read {
        std::string text;
        LoadStop stop;
    };
    const Read reads[] = {
        {testsupport::kWorkedExampleSettings, LoadStop::Stored},
        // Everything read, then a syntax error after the sections.
        {"{" + strSections + R"(, "Domain": "failed", "Z": [1,})", LoadStop::SettingsSyntax},
        {"{" + strSections + R"(, "Domain": "failed"} trailing)", LoadStop::SettingsSyntax},
        {"{" + strSections + R"(, "Domain": "failed")", LoadStop::SettingsSyntax},
        // Everything but a domain, or with a domain of the wrong type.
        {"{" + strSections + "}", LoadStop::NoDomain},
        {"{" + strSections + R"(, "Domain": ["failed"]})", LoadStop::DomainNotString},
        {"{" + strSections + R"(, "Domain": "second"})", LoadStop::Stored},
        {R"({"Domain": "third", "ProdutctIds": 5, "HomeForShow": {"German": "de"}})",
         LoadStop::Stored},
        {"[" + strSections + "]", LoadStop::SettingsSyntax},
    };
    AgentConfig config = AgentConfig::Empty();
    AgentConfig hostConfig = AgentConfig::Empty();
    PreviousAgentConfig previous;
    for (const Read& read : reads) {
        const LoadReport report = config.ReadSettingsWithReport(read.text);
        hostConfig.ReadSettings(read.text);
        previous.ReadSettings(read.text);
        EXPECT_EQ(report.stop, read.stop) << read.text;
        EXPECT_EQ(report.entries.empty(), read.stop != LoadStop::Stored) << read.text;
        ExpectStoredAs(config.Stored(), previous, "with a report, after " + read.text);
        ExpectStoredAs(hostConfig.Stored(), previous, "after " + read.text);
    }
    EXPECT_EQ(config.GetDomain(), "third");
    EXPECT_EQ(config.GetProductIdByLanguage("Dutch"), 5);
    EXPECT_EQ(config.GetCustomParameter("New"), "n");
    EXPECT_EQ(config.GetAgentAddress("Dutch", "Home"), "nl-home");
}

}  // namespace

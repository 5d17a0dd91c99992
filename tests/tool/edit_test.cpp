// velmora edit in both lanes, with an editor built for the lane (VISUAL names it): what is
// saved, what stays byte for byte as it was, and where the plain text was edited.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "runtool.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

using tooltest::Outcome;
using tooltest::Velmora;

std::string Settings(const std::string& marker) {
    return "{\n  \"Domain\": \"https://www.example.com\",\n  \"ProdutctIds\": {\"English\": "
           "1001},\n  \"HomeForShow\": {\"Base\": \"" +
           marker + "\"}\n}\n";
}

class EditBothLanes : public ::testing::Test {
protected:
    // A configuration holding the settings with the marker that tells the editor what to do.
    std::string Config(const std::string& marker) {
        m_files.WriteFile("settings.json", Settings(marker));
        const std::string strConfig = m_files.Path("QNConfig.json").u8string();
        EXPECT_EQ(
            Velmora({"encrypt", m_files.Path("settings.json").u8string(), "-o", strConfig}).status,
            0);
        return strConfig;
    }

    std::string Decrypted(const std::string& config) { return Velmora({"decrypt", config}).out; }

    testsupport::TempDir m_files;
};

TEST_F(EditBothLanes, WhatTheEditorDidDecidesWhatIsSaved) {
    struct Case {
        const char* marker;
        std::vector<std::string> options;
        int status;
        const char* saved;  // the settings afterwards; null: the file byte for byte as it was
    };
    const Case cases[] = {
        {"editor:same", {}, 0, nullptr},
        {"editor:fail", {}, 1, nullptr},
        {"editor:fail", {"--force"}, 1, nullptr},
        {"editor:break", {"--force"}, 0, "{}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        const std::string strConfig = Config(c.marker);
        const std::string strBefore = m_files.ReadFile("QNConfig.json");
        std::vector<std::string> arguments = {"edit", strConfig};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Outcome outcome = Velmora(arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        if (c.saved == nullptr) {
            EXPECT_EQ(m_files.ReadFile("QNConfig.json"), strBefore);
        } else {
            EXPECT_EQ(Decrypted(strConfig), c.saved);
        }
    }
}

TEST_F(EditBothLanes, AChangeIsSavedFromAPrivateDirectoryThatThenGoes) {
    const std::string strConfig = Config("editor:change");
    const Outcome outcome = Velmora({"edit", strConfig});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string strSettings = Decrypted(strConfig);
    const std::string strMarker = "editor:changed ";
    const std::size_t posPath = strSettings.find(strMarker);
    ASSERT_NE(posPath, std::string::npos) << strSettings;
    std::string strEdited = strSettings.substr(
        posPath + strMarker.size(), strSettings.find('"', posPath) - posPath - strMarker.size());
    for (std::size_t pos = 0; (pos = strEdited.find("\\\\", pos)) != std::string::npos; ++pos) {
        strEdited.erase(pos, 1);
    }
    const fs::path edited = fs::u8path(strEdited);
    EXPECT_NE(fs::weakly_canonical(edited.parent_path()), fs::weakly_canonical(m_files.Path()));
    EXPECT_FALSE(fs::exists(edited.parent_path())) << strEdited;
    EXPECT_EQ(strSettings,
              Settings(strMarker + strSettings.substr(posPath + strMarker.size(),
                                                      strSettings.find('"', posPath) - posPath -
                                                          strMarker.size())));
}

// The kept text's path, from the message that names it.
std::string KeptPath(const std::string& err) {
    const std::string strKept = "velmora: the edited settings are kept in ";
    const std::size_t posKept = err.find(strKept);
    if (posKept == std::string::npos) {
        return std::string();
    }
    const std::size_t posPath = posKept + strKept.size();
    return err.substr(posPath, err.find(" (only you may read it)", posPath) - posPath);
}

// The edit that a message says is kept: its path and text, read and then removed with its
// private directory. An empty path when the message names none.
struct KeptEdit {
    std::string path;
    std::string text;
};

KeptEdit TakeKeptEdit(const std::string& err) {
    KeptEdit edit{KeptPath(err), std::string()};
    if (edit.path.empty()) {
        return edit;
    }
    {
        std::ifstream kept(fs::u8path(edit.path), std::ios::binary);
        edit.text.assign(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>());
    }
    std::error_code ec;
    fs::remove_all(fs::u8path(edit.path).parent_path(), ec);
    return edit;
}

// Another change made to the configuration while it is edited is not overwritten; the edit is
// kept in a private file that the message names.
TEST_F(EditBothLanes, AConfigurationChangedMeanwhileIsNotOverwritten) {
    const std::string strConfig =
        Config("editor:spoil " + m_files.Path("QNConfig.json").generic_u8string());
    const std::string strBefore = m_files.ReadFile("QNConfig.json");
    const Outcome outcome = Velmora({"edit", strConfig});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_NE(
        outcome.err.find(strConfig + ": changed since it was decrypted for this edit: not written"),
        std::string::npos)
        << outcome.err;
    EXPECT_EQ(m_files.ReadFile("QNConfig.json"), strBefore + "\n");
    const KeptEdit kept = TakeKeptEdit(outcome.err);
    ASSERT_FALSE(kept.path.empty()) << outcome.err;
    EXPECT_EQ(kept.text, Settings("editor:spoiled"));
    EXPECT_NE(fs::weakly_canonical(fs::u8path(kept.path).parent_path()),
              fs::weakly_canonical(m_files.Path()));
}

// A write-back that fails (here a read-only configuration, which only root writes on POSIX)
// keeps the edit as well.
TEST_F(EditBothLanes, AnEditThatCannotBeSavedIsKept) {
    const std::string strConfig = Config("editor:change");
    m_files.SetReadOnly("QNConfig.json", true);
    if (std::ofstream(fs::u8path(strConfig), std::ios::binary | std::ios::app)) {
        m_files.SetReadOnly("QNConfig.json", false);
        GTEST_SKIP() << "this user writes read-only files";
    }
    const std::string strBefore = m_files.ReadFile("QNConfig.json");
    const Outcome outcome = Velmora({"edit", strConfig});
    m_files.SetReadOnly("QNConfig.json", false);
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_NE(outcome.err.find(strConfig + ": cannot be written: "), std::string::npos)
        << outcome.err;
    EXPECT_EQ(m_files.ReadFile("QNConfig.json"), strBefore);
    const KeptEdit kept = TakeKeptEdit(outcome.err);
    ASSERT_FALSE(kept.path.empty()) << outcome.err;
    EXPECT_NE(kept.text.find("editor:changed "), std::string::npos) << kept.text;
}

// On Windows a file that another program holds open keeps its name: the write-back, a rename
// over it, fails, and the edit is kept. Where an open file does not keep its name, the test has
// nothing to show.
TEST_F(EditBothLanes, AnEditOverAFileHeldOpenIsKept) {
    m_files.WriteFile("probe.json", "new");
    m_files.WriteFile("held.json", "held");
    std::ifstream heldProbe(m_files.Path("held.json"), std::ios::binary);
    std::error_code ecProbe;
    fs::rename(m_files.Path("probe.json"), m_files.Path("held.json"), ecProbe);
    heldProbe.close();
    if (!ecProbe) {
        GTEST_SKIP() << "an open file does not keep its name here";
    }
    const std::string strConfig = Config("editor:change");
    const std::string strBefore = m_files.ReadFile("QNConfig.json");
    std::ifstream held(fs::u8path(strConfig), std::ios::binary);
    const Outcome outcome = Velmora({"edit", strConfig});
    held.close();
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_NE(outcome.err.find(strConfig + ": cannot be written: "), std::string::npos)
        << outcome.err;
    EXPECT_EQ(m_files.ReadFile("QNConfig.json"), strBefore);
    const KeptEdit kept = TakeKeptEdit(outcome.err);
    ASSERT_FALSE(kept.path.empty()) << outcome.err;
    EXPECT_NE(kept.text.find("editor:changed "), std::string::npos) << kept.text;
}

}  // namespace

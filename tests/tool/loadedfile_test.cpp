// One rule tells a configuration file from a plain settings document, and every command
// follows it: check's verdict and the file that preview and open resolve against agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "check.h"
#include "crypto/payloadcipher.h"
#include "files.h"
#include "findingsreport.h"
#include "loadedfile.h"
#include "preview.h"
#include "public/linkresolver.h"
#include "public/settingsformat.h"
#include "support/tempdir.h"
#include "support/workedexample.h"

namespace {

struct KindCase {
    const char* name;
    std::string content;
    tool::DocumentKind kind;
    bool stored;
};

TEST(LoadedFile, CheckAndPreviewTellTheKindAlike) {
    const std::string payload = EncryptText(testsupport::kWorkedExampleSettings);
    const KindCase cases[] = {
        {"payload member", "{\"Velmora\": \"" + payload + "\"}", tool::DocumentKind::ConfigFile,
         true},
        {"payload member in another case", "{\"velmora\": \"" + payload + "\"}",
         tool::DocumentKind::ConfigFile, false},
        {"payload member misspelled", "{\"Velmroa\": \"" + payload + "\"}",
         tool::DocumentKind::ConfigFile, false},
        {"payload not a string", "{\"Velmora\": 1}", tool::DocumentKind::ConfigFile, false},
        {"byte-order mark", "\xEF\xBB\xBF{\"Velmora\": \"" + payload + "\"}",
         tool::DocumentKind::ConfigFile, false},
        {"plain settings", testsupport::kWorkedExampleSettings, tool::DocumentKind::Settings, true},
        {"empty object", "{}", tool::DocumentKind::Settings, false},
        {"no JSON", "Velmora", tool::DocumentKind::Settings, false},
    };
    for (const KindCase& kindCase : cases) {
        SCOPED_TRACE(kindCase.name);
        const tool::LoadedFile file = tool::LoadFile(kindCase.content);
        EXPECT_EQ(file.kind, kindCase.kind);
        EXPECT_EQ(tool::CheckFile(kindCase.content).kind, kindCase.kind);
        EXPECT_EQ(file.report.Stored(), kindCase.stored);
        EXPECT_EQ(file.config.GetDomain(), kindCase.stored ? "linkhost" : "");
    }
}

// A byte-order mark stops the library's reader at the first byte; the bytes after it are loaded
// once more, as a document of the same kind, for the checker to tell what the library would
// read without the mark.
TEST(LoadedFile, LoadsTheBytesBehindAByteOrderMarkAsTheSameKind) {
    const std::string strMark = "\xEF\xBB\xBF";
    const std::string strConfig = testsupport::ConfigFile(testsupport::kWorkedExampleSettings);
    const struct {
        const char* name;
        std::string content;
        tool::DocumentKind kind;
        LoadStop stop;        // of the bytes as they are
        LoadStop stopBehind;  // of the bytes after the mark
    } cases[] = {
        {"configuration file", strMark + strConfig, tool::DocumentKind::ConfigFile,
         LoadStop::OuterSyntax, LoadStop::Stored},
        {"payload member misspelled", strMark + "{\"Velmroa\": \"\"}",
         tool::DocumentKind::ConfigFile, LoadStop::OuterSyntax, LoadStop::NoPayload},
        {"plain settings", strMark + testsupport::kWorkedExampleSettings,
         tool::DocumentKind::Settings, LoadStop::SettingsSyntax, LoadStop::Stored},
        {"two marks", strMark + strMark + strConfig, tool::DocumentKind::Settings,
         LoadStop::SettingsSyntax, LoadStop::SettingsSyntax},
    };
    for (const auto& markCase : cases) {
        SCOPED_TRACE(markCase.name);
        const tool::LoadedFile file = tool::LoadFile(markCase.content);
        EXPECT_EQ(file.kind, markCase.kind);
        EXPECT_EQ(file.report.stop, markCase.stop);
        EXPECT_EQ(file.config.GetDomain(), "");
        ASSERT_TRUE(file.unmarked.has_value());
        EXPECT_EQ(file.unmarked->report.stop, markCase.stopBehind);
        EXPECT_EQ(file.unmarked->config.GetDomain(),
                  markCase.stopBehind == LoadStop::Stored ? "linkhost" : "");
    }
    EXPECT_FALSE(tool::LoadFile(strConfig).unmarked.has_value());
    EXPECT_FALSE(tool::LoadFile(testsupport::kWorkedExampleSettings).unmarked.has_value());
}

// A NUL ends what the library reads of a configuration file, so a trailing one leaves the file
// loadable: the tool reads the file, check warns of the byte, and preview resolves the addresses
// the library opens.
TEST(LoadedFile, ReadsAConfigurationFileUpToATrailingNul) {
    std::ifstream example(std::string(VELMORA_EXAMPLES_DIR) + "/settings.json", std::ios::binary);
    const std::string strSettings((std::istreambuf_iterator<char>(example)),
                                  std::istreambuf_iterator<char>());
    const std::string strConfig = testsupport::ConfigFile(strSettings);
    testsupport::TempDir directory;
    directory.WriteFile("QNConfig.json", strConfig + std::string(1, '\0'));
    const tool::FileContent read = tool::ReadTextFile(directory.Path("QNConfig.json").string());
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.content, strConfig + std::string(1, '\0'));

    const tool::LoadedFile file = tool::LoadFile(read.content);
    EXPECT_EQ(file.kind, tool::DocumentKind::ConfigFile);
    EXPECT_TRUE(file.report.Stored());
    const std::vector<tool::Finding> findings = tool::CheckLoaded(read.content, file).findings;
    ASSERT_EQ(findings.size(), 1u) << tool::FormatFindings("QNConfig.json", findings);
    EXPECT_STREQ(findings[0].rule, tool::rule::kNulByte);
    EXPECT_EQ(findings[0].line, 1 + std::count(strConfig.begin(), strConfig.end(), '\n'));

    // Every address the library's resolver opens for the example's English pages is previewed.
    tool::PreviewRequest request;
    request.version = "2.5.14";
    const tool::Preview preview = tool::BuildPreview(file, request);
    std::ostringstream text;
    tool::WritePreviewText(preview, tool::PreviewCells(file, preview), text);
    const std::string strPreview = text.str();
    const LinkResolver resolver(file.config);
    for (const settingsformat::LinkKind& kind : settingsformat::kLinkKinds) {
        const LinkAddress address = resolver.Resolve("English", resolver.ProductId("English"),
                                                     std::string("2.5.14"), kind.kind, nullptr);
        if (OpensAddress(address.outcome)) {
            EXPECT_NE(strPreview.find(address.address), std::string::npos) << address.address;
        }
    }
}

}  // namespace

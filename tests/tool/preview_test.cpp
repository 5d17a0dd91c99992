// The preview tells what the library opens: every cell equals what the link manager's own
// resolution hands to the shell, for the host that this test executable is.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "loadedfile.h"
#include "preview.h"
#include "public/hostpath.h"
#include "public/linkmanager.h"
#include "public/textconversion.h"
#include "public/util/common.h"
#include "rapidjson/document.h"
#include "rapidjson/error/en.h"
#include "support/workedexample.h"

namespace {

using QNCommon::tagQNProductLinkType;

using testsupport::kWorkedExampleSettings;

std::string ConfigFile() {
    return testsupport::ConfigFile(kWorkedExampleSettings);
}

struct Link {
    tagQNProductLinkType kind;
    const char* name;
};

std::vector<Link> Links() {
    std::vector<Link> links;
    for (int kind = 0; kind < 9; ++kind) {
        links.push_back({static_cast<tagQNProductLinkType>(kind), "Forum"});
    }
    for (const char* name : {"Forum", "Chat", "Buy", "Caf\xc3\xa9", "Lines", ""}) {
        links.push_back({QNCommon::LinkCustom, name});
    }
    links.push_back({QNCommon::LinkCustom, nullptr});
    return links;
}

TEST(Preview, AgreesWithWhatTheLibraryOpens) {
    const std::string strConfig = ConfigFile();
    const tool::LoadedFile source = tool::LoadFile(strConfig);
    ASSERT_EQ(source.kind, tool::DocumentKind::ConfigFile);
    const std::string strVersion = WideToUtf8(GetVersionText(GetHostExecutablePath(), 3));
    // English and German are configured; French has no product id; 0x7777 is no LCID.
    for (QNCommon::LinkLcid lcid : {0x0409u, 0x0407u, 0x0809u, 0x040Cu, 0x7777u}) {
        LinkManager library(AgentConfig::FromConfigContent(strConfig));
        library.SetLanguage(lcid);
        for (const Link& link : Links()) {
            SCOPED_TRACE(::testing::Message() << "lcid " << lcid << ", kind " << link.kind
                                              << ", name " << (link.name ? link.name : "(null)"));
            const LinkAddress expected = library.ResolveLink(link.kind, link.name);
            tool::PreviewRequest request;
            request.languages = tool::PreviewRequest::Languages::ByLcid;
            request.lcid = lcid;
            request.hasLink = true;
            request.kind = link.kind;
            request.hasCustomName = link.name != nullptr;
            request.customName = link.name ? link.name : "";
            request.version = strVersion;
            const tool::Preview preview = tool::BuildPreview(source, request);
            ASSERT_EQ(preview.languages.size(), 1u);
            ASSERT_EQ(preview.links.size(), 1u);
            const tool::PreviewCell cell = tool::PreviewCells(source, preview).At(0, 0);
            EXPECT_EQ(cell.address, expected.address);
            switch (expected.outcome) {
                case LinkOutcome::Composed:
                    EXPECT_EQ(cell.outcome, tool::PreviewOutcome::Composed);
                    break;
                case LinkOutcome::Override:
                    EXPECT_EQ(cell.outcome, tool::PreviewOutcome::Override);
                    break;
                case LinkOutcome::Disabled:
                    EXPECT_EQ(cell.outcome, tool::PreviewOutcome::Disabled);
                    break;
                case LinkOutcome::NoCustomName:
                    EXPECT_EQ(cell.outcome, tool::PreviewOutcome::NoCustomName);
                    break;
            }
        }
    }
}

TEST(Preview, MatrixCoversEveryLanguageAndLink) {
    const tool::LoadedFile source = tool::LoadFile(kWorkedExampleSettings);
    ASSERT_EQ(source.kind, tool::DocumentKind::Settings);
    tool::PreviewRequest request;
    request.version = "2.5.14";
    const tool::Preview preview = tool::BuildPreview(source, request);
    std::vector<std::string> languages;
    for (const tool::PreviewLanguage& language : preview.languages) {
        languages.push_back(language.label);
    }
    EXPECT_EQ(languages, (std::vector<std::string>{"English", "German", "(other languages)"}));
    std::vector<std::string> links;
    for (const tool::PreviewLink& link : preview.links) {
        links.push_back(link.label);
    }
    EXPECT_EQ(links,
              (std::vector<std::string>{"LinkInstalled", "LinkUpdated", "LinkHome", "LinkProduct",
                                        "LinkBuy", "LinkRegistered", "LinkGuide", "LinkSupport",
                                        "LinkCustomerCenter", "LinkCustom \"Forum\"",
                                        "LinkCustom \"Caf\xc3\xa9\"", "LinkCustom \"Lines\""}));
    // German Buy is switched off; any other language gets the Base override.
    const tool::PreviewCells cells(source, preview);
    EXPECT_EQ(cells.At(1, 4).outcome, tool::PreviewOutcome::Disabled);
    EXPECT_EQ(cells.At(2, 4).outcome, tool::PreviewOutcome::Override);
    EXPECT_EQ(cells.At(2, 4).address, "linkhost/store");
    EXPECT_EQ(cells.At(2, 3).address, "linkhost/go?pid=0&a=dp&v=2.5.14");
}

TEST(Preview, PageLinksOnlyWebAddressesAndEscapesText) {
    const tool::LoadedFile source = tool::LoadFile(R"json({
      "Domain": "https://www.example.com",
      "ProdutctIds": {"English": 1},
      "HomeForShow": {},
      "Agent": {"Base": [
        {"key": "Buy", "address": "javascript:alert(1)"},
        {"key": "Home", "address": "https://x.example.com/\"><script>alert(1)</script>"}
      ]}
    })json");
    const tool::Preview preview = tool::BuildPreview(source, tool::PreviewRequest());
    std::ostringstream page;
    tool::WritePreviewHtml(preview, tool::PreviewCells(source, preview), "<title>", page);
    const std::string strPage = page.str();
    EXPECT_EQ(strPage.find("<script"), std::string::npos);
    EXPECT_EQ(strPage.find("href=\"javascript:"), std::string::npos);
    EXPECT_NE(strPage.find("javascript:alert(1) <em>(not a web address)</em>"), std::string::npos);
    EXPECT_NE(strPage.find("<a href=\"https://x.example.com/&quot;&gt;&lt;script&gt;"),
              std::string::npos);
    EXPECT_NE(strPage.find("<title>&lt;title&gt;</title>"), std::string::npos);
}

// The library takes settings texts as bytes; the JSON preview is UTF-8 whatever they hold.
TEST(Preview, JsonIsValidWhateverBytesTheSettingsHold) {
    const std::string strSettings =
        "{\"Domain\": \"https://www.example.com/\xFF\",\n"
        " \"ProdutctIds\": {\"English\": 1, \"Germ\xC3\": 2},\n"
        " \"HomeForShow\": {\"Base\": \"\xC0\xAF\"},\n"
        " \"Customs\": [{\"key\": \"F\xEDr\xA0\x80um\", \"Parameter\": \"a=\xF5\"}],\n"
        " \"Agent\": {\"Base\": [{\"key\": \"Home\", \"address\": "
        "\"https://h.example.com/\xE2\x82\"}]}}";
    const tool::LoadedFile source = tool::LoadFile(strSettings);
    tool::PreviewRequest request;
    request.version = "1.2.3";
    const tool::Preview preview = tool::BuildPreview(source, request);
    std::ostringstream json;
    tool::WritePreviewJson(preview, tool::PreviewCells(source, preview), json);
    const std::string strJson = json.str();
    rapidjson::Document document;
    document.Parse<rapidjson::kParseValidateEncodingFlag>(strJson.c_str(), strJson.size());
    ASSERT_FALSE(document.HasParseError())
        << rapidjson::GetParseError_En(document.GetParseError()) << " at "
        << document.GetErrorOffset() << ": " << strJson;
    ASSERT_TRUE(document.IsObject() && document["rows"].IsArray());
    std::vector<std::string> addresses;
    std::vector<std::string> languages;
    for (const rapidjson::Value& row : document["rows"].GetArray()) {
        languages.push_back(row["languageName"].GetString());
        if (row["address"].IsString()) {
            addresses.push_back(row["address"].GetString());
        }
    }
    const std::string kFffd = "\xEF\xBF\xBD";
    auto has = [](const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(has(addresses, "https://h.example.com/" + kFffd));
    EXPECT_TRUE(
        has(addresses, "https://www.example.com/" + kFffd + "/go?pid=1&a=" + kFffd + "&v=1.2.3"));
    EXPECT_TRUE(has(languages, "Germ" + kFffd));
}

}  // namespace

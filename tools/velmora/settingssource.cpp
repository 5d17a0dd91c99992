#include "settingssource.h"

#include "crypto/payloadcipher.h"
#include "public/settingsformat.h"
#include "rapidjson/document.h"

namespace tool {
namespace {

using settingsformat::kPayload;

bool ParseOuterDocument(const std::string& content, rapidjson::Document* document) {
    const std::string strView = settingsformat::ReaderText(content);
    document->Parse<rapidjson::kParseIterativeFlag>(strView.c_str());
    return !document->HasParseError() && document->IsObject();
}

}  // namespace

bool FindPayload(const std::string& content, std::string* payload) {
    rapidjson::Document document;
    if (!ParseOuterDocument(content, &document)) {
        return false;
    }
    const auto itPayload = document.FindMember(kPayload);
    if (itPayload == document.MemberEnd() || !itPayload->value.IsString()) {
        return false;
    }
    // The library takes the payload up to its first NUL.
    *payload = itPayload->value.GetString();
    return true;
}

SettingsSource LoadSettingsSource(const std::string& content) {
    rapidjson::Document document;
    if (ParseOuterDocument(content, &document) && document.HasMember(kPayload)) {
        std::string strPayload;
        std::string strSettings;
        if (FindPayload(content, &strPayload)) {
            strSettings = DecryptText(strPayload);
        }
        return {DocumentKind::ConfigFile, AgentConfig::FromConfigContent(content), strSettings};
    }
    return {DocumentKind::Settings, AgentConfig::FromSettings(content), content};
}

}  // namespace tool

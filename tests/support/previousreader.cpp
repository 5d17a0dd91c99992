// Today's reader of the settings, kept verbatim (renamed) as the oracle of the differential
// test: whatever the library's reader becomes, it must store what this one stores.
#include "support/previousreader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/debugassert.h"
#include "crypto/payloadcipher.h"
#include "rapidjson/document.h"

namespace {

// The reader was built without RapidJSON's SSE2 scanning, whose string scan lets raw control
// characters through that the scalar scan rejects; it parses through a stream type that has no
// SIMD code, as it always read.
class ScalarInsituStream : public rapidjson::InsituStringStream {
public:
    explicit ScalarInsituStream(char* text) : rapidjson::InsituStringStream(text) {}
};

constexpr unsigned kInsituFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag;

// Every text taken from the settings ends at its first NUL, "\u0000" included.
std::string TextOf(const rapidjson::Value& value) {
    return std::string(value.GetString());
}

const rapidjson::Value& MemberOrNull(const rapidjson::Value& object, const char* name) {
    static const rapidjson::Value kNull;
    const auto itMember = object.FindMember(name);
    return itMember != object.MemberEnd() ? itMember->value : kNull;
}

// The text of a string member; false when the member is missing or is not a string.
bool FindText(const rapidjson::Value& object, const char* name, std::string* text) {
    const auto itMember = object.FindMember(name);
    if (itMember == object.MemberEnd() || !itMember->value.IsString()) {
        return false;
    }
    *text = TextOf(itMember->value);
    return true;
}

// The file as the JSON reader has always seen it, through a Windows text-mode stream: Ctrl-Z
// ends the input, CR LF reads as LF, and a NUL ends the input too.
std::string TextModeView(const std::string& content) {
    const char* const pBegin = content.data();
    const char* pEnd = pBegin + std::strlen(content.c_str());
    if (const void* pCtrlZ = std::memchr(pBegin, '\x1A', static_cast<std::size_t>(pEnd - pBegin))) {
        pEnd = static_cast<const char*>(pCtrlZ);
    }
    // Copied in stretches between the CRs that begin a CR LF.
    std::string text;
    text.reserve(static_cast<std::size_t>(pEnd - pBegin));
    const char* pStretch = pBegin;
    while (const void* pFound =
               std::memchr(pStretch, '\r', static_cast<std::size_t>(pEnd - pStretch))) {
        const char* pCr = static_cast<const char*>(pFound);
        const bool bCrLf = pCr + 1 < pEnd && pCr[1] == '\n';
        text.append(pStretch, bCrLf ? pCr : pCr + 1);
        pStretch = pCr + 1;
    }
    text.append(pStretch, pEnd);
    return text;
}

}  // namespace

void PreviousAgentConfig::LoadConfigContent(std::string content) {
    // Both documents are parsed in place, in texts of our own: the same grammar, without a
    // copy of every string (the payload above all) into the document.
    std::string strText = TextModeView(content);
    rapidjson::Document newDoc;
    ScalarInsituStream stream(&strText[0]);
    newDoc.ParseStream<kInsituFlags>(stream);
    if (newDoc.HasParseError()) {
        VELMORA_ASSERT(false);
        return;
    }
    std::string strAgent;
    if (!newDoc.IsObject() || !FindText(newDoc, "Velmora", &strAgent)) {
        VELMORA_ASSERT(false);
        return;
    }
    ReadSettings(DecryptText(std::move(strAgent)));
}

void PreviousAgentConfig::ReadSettings(std::string text) {
    rapidjson::Document doc;
    ScalarInsituStream stream(&text[0]);
    doc.ParseStream<kInsituFlags>(stream);
    if (doc.HasParseError() || !doc.IsObject()) {
        return;
    }
    std::string strDomain;
    if (!FindText(doc, "Domain", &strDomain)) {
        return;
    }
    m_domain = strDomain;
    ReadProductIds(MemberOrNull(doc, "ProdutctIds"));
    ReadHomeForShow(MemberOrNull(doc, "HomeForShow"));
    const auto itCustoms = doc.FindMember("Customs");
    if (itCustoms != doc.MemberEnd()) {
        ReadCustoms(itCustoms->value);
    }
    const auto itAgent = doc.FindMember("Agent");
    if (itAgent != doc.MemberEnd()) {
        ReadAgent(itAgent->value);
    }
}

void PreviousAgentConfig::ReadProductIds(const JsonValue& value) {
    if (value.IsObject()) {
        m_isSingleProductId = false;
        for (auto itMember = value.MemberBegin(); itMember != value.MemberEnd(); ++itMember) {
            const auto& member = *itMember;
            if (member.value.IsInt()) {
                m_productIds[TextOf(member.name)] = member.value.GetInt();
            }
        }
    } else if (value.IsInt()) {
        m_isSingleProductId = true;
        m_singleProductId = value.GetInt();
    }
}

void PreviousAgentConfig::ReadHomeForShow(const JsonValue& value) {
    if (!value.IsObject()) {
        VELMORA_ASSERT(false);
        return;
    }
    for (auto itMember = value.MemberBegin(); itMember != value.MemberEnd(); ++itMember) {
        const auto& member = *itMember;
        if (member.value.IsString()) {
            m_homeForShow[TextOf(member.name)] = TextOf(member.value);
        }
    }
}

void PreviousAgentConfig::ReadCustoms(const JsonValue& value) {
    if (!value.IsArray()) {
        VELMORA_ASSERT(false);
        return;
    }
    for (auto itElement = value.Begin(); itElement != value.End(); ++itElement) {
        const auto& element = *itElement;
        std::string strKey;
        std::string strParameter;
        if (element.IsObject() && FindText(element, "key", &strKey) &&
            FindText(element, "Parameter", &strParameter)) {
            m_customs[strKey] = strParameter;
        }
    }
}

void PreviousAgentConfig::ReadAgent(const JsonValue& value) {
    if (!value.IsObject()) {
        VELMORA_ASSERT(false);
        return;
    }
    for (auto itMember = value.MemberBegin(); itMember != value.MemberEnd(); ++itMember) {
        const auto& member = *itMember;
        if (!member.value.IsArray()) {
            continue;
        }
        const std::string strLanguage = TextOf(member.name);
        const bool isBase = strLanguage == "Base";
        for (auto itElement = member.value.Begin(); itElement != member.value.End(); ++itElement) {
            const auto& element = *itElement;
            std::string strKey;
            std::string strAddress;
            if (element.IsObject() && FindText(element, "key", &strKey) &&
                FindText(element, "address", &strAddress)) {
                m_agentAddresses[isBase ? strKey : strLanguage + "_" + strKey] = strAddress;
            }
        }
    }
}

std::string PreviousAgentConfig::GetDomain() const {
    return m_domain;
}

int PreviousAgentConfig::GetProductIdByLanguage(std::string language) const {
    if (m_isSingleProductId) {
        return m_singleProductId;
    }
    const auto itId = m_productIds.find(language);
    return itId != m_productIds.end() ? itId->second : 0;
}

std::string PreviousAgentConfig::GetHomeForShowByLanguage(std::string language) const {
    auto itText = m_homeForShow.find(language);
    if (itText == m_homeForShow.end()) {
        itText = m_homeForShow.find("Base");
    }
    return itText != m_homeForShow.end() ? itText->second : std::string();
}

std::string PreviousAgentConfig::GetAgentAddress(std::string language, std::string key) const {
    auto itAddress = m_agentAddresses.find(language + "_" + key);
    if (itAddress == m_agentAddresses.end()) {
        itAddress = m_agentAddresses.find(key);
    }
    return itAddress != m_agentAddresses.end() ? itAddress->second : std::string();
}

std::string PreviousAgentConfig::GetCustomParameter(std::string key) const {
    const auto itParameter = m_customs.find(key);
    return itParameter != m_customs.end() ? itParameter->second : std::string();
}

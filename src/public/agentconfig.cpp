#include "public/agentconfig.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/debugassert.h"
#include "crypto/payloadcipher.h"
#include "platform/platform.h"
#include "public/hostpath.h"
#include "rapidjson/document.h"

// Members and elements are walked with iterators: GetObject would meet the Windows headers'
// macro of that name.

namespace {

constexpr wchar_t kConfigFileName[] = L"QNConfig.json";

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

// Closes the file however the read ends.
class OpenFile {
public:
    explicit OpenFile(HANDLE hFile) : m_hFile(hFile) {}
    ~OpenFile() {
        if (m_hFile != INVALID_HANDLE_VALUE) {
            CloseHandle(m_hFile);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    HANDLE Handle() const { return m_hFile; }

private:
    HANDLE m_hFile;
};

// The bytes of a regular file of at most kMaxConfigFileSize bytes; empty when it cannot be
// opened or read, is larger, or is no regular file: a FIFO or a device is never read, so it
// cannot block the load or feed it without end. Others may read, write and delete the file
// meanwhile; one that grows while it is read still gets no more than the ceiling and one byte
// of memory.
std::string ReadWholeFile(const std::wstring& path) {
    constexpr std::size_t kMaxSize = AgentConfig::kMaxConfigFileSize;
    const OpenFile file(CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (file.Handle() == INVALID_HANDLE_VALUE || GetFileType(file.Handle()) != FILE_TYPE_DISK ||
        !GetFileSizeEx(file.Handle(), &size) || size.QuadPart < 0 ||
        static_cast<std::uint64_t>(size.QuadPart) > kMaxSize) {
        return std::string();
    }
    // One byte more than the file should hold, to see its end.
    std::string content(static_cast<std::size_t>(size.QuadPart) + 1, '\0');
    std::size_t nRead = 0;
    for (;;) {
        if (nRead == content.size()) {
            if (content.size() > kMaxSize) {
                return std::string();
            }
            content.resize(std::min(2 * content.size(), kMaxSize + 1));
        }
        DWORD dwRead = 0;
        if (!ReadFile(file.Handle(), &content[nRead], static_cast<DWORD>(content.size() - nRead),
                      &dwRead, nullptr)) {
            return std::string();
        }
        if (dwRead == 0) {
            break;
        }
        nRead += dwRead;
    }
    content.resize(nRead);
    return content;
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

AgentConfig::AgentConfig(NoLoad) noexcept
    : m_domain(),
      m_isSingleProductId(false),
      m_productIds(),
      m_singleProductId(0),
      m_customs(),
      m_agentAddresses(),
      m_homeForShow() {}

AgentConfig::AgentConfig() : AgentConfig(NoLoad{}) {
    LoadConfig();
}

AgentConfig AgentConfig::Empty() noexcept {
    return AgentConfig(NoLoad{});
}

AgentConfig AgentConfig::FromHostPath(std::wstring hostPath) {
    AgentConfig config{NoLoad{}};
    config.LoadConfigBesideHost(std::move(hostPath));
    return config;
}

AgentConfig AgentConfig::FromConfigFile(std::wstring path) {
    AgentConfig config{NoLoad{}};
    config.LoadConfigFile(std::move(path));
    return config;
}

AgentConfig AgentConfig::FromConfigContent(std::string content) {
    AgentConfig config{NoLoad{}};
    config.LoadConfigContent(std::move(content));
    return config;
}

AgentConfig AgentConfig::FromSettings(std::string settings) {
    AgentConfig config{NoLoad{}};
    config.ReadSettings(std::move(settings));
    return config;
}

void AgentConfig::LoadConfig() {
    LoadConfigBesideHost(GetHostExecutablePath());
}

void AgentConfig::LoadConfigBesideHost(std::wstring hostPath) {
    const std::size_t posSeparator = hostPath.rfind(platform::kPathSeparator);
    if (posSeparator == std::wstring::npos) {
        VELMORA_ASSERT(false);
        return;
    }
    LoadConfigFile(hostPath.substr(0, posSeparator + 1) + kConfigFileName);
}

void AgentConfig::LoadConfigFile(std::wstring path) {
    LoadConfigContent(ReadWholeFile(path));
}

std::string AgentConfig::ReaderText(std::string content) {
    return TextModeView(content);
}

void AgentConfig::LoadConfigContent(std::string content) {
    // Both documents are parsed in place, in texts of our own: the same grammar, without a
    // copy of every string (the payload above all) into the document.
    std::string strText = TextModeView(content);
    rapidjson::Document newDoc;
    newDoc.ParseInsitu<rapidjson::kParseIterativeFlag>(&strText[0]);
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

void AgentConfig::ReadSettings(std::string text) {
    rapidjson::Document doc;
    doc.ParseInsitu<rapidjson::kParseIterativeFlag>(&text[0]);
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

void AgentConfig::ReadProductIds(const JsonValue& value) {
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

void AgentConfig::ReadHomeForShow(const JsonValue& value) {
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

void AgentConfig::ReadCustoms(const JsonValue& value) {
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

void AgentConfig::ReadAgent(const JsonValue& value) {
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

std::string AgentConfig::GetDomain() const {
    return m_domain;
}

int AgentConfig::GetProductIdByLanguage(std::string language) const {
    if (m_isSingleProductId) {
        return m_singleProductId;
    }
    const auto itId = m_productIds.find(language);
    return itId != m_productIds.end() ? itId->second : 0;
}

std::string AgentConfig::GetHomeForShowByLanguage(std::string language) const {
    auto itText = m_homeForShow.find(language);
    if (itText == m_homeForShow.end()) {
        itText = m_homeForShow.find("Base");
    }
    return itText != m_homeForShow.end() ? itText->second : std::string();
}

std::string AgentConfig::GetAgentAddress(std::string language, std::string key) const {
    auto itAddress = m_agentAddresses.find(language + "_" + key);
    if (itAddress == m_agentAddresses.end()) {
        itAddress = m_agentAddresses.find(key);
    }
    return itAddress != m_agentAddresses.end() ? itAddress->second : std::string();
}

std::string AgentConfig::GetCustomParameter(std::string key) const {
    const auto itParameter = m_customs.find(key);
    return itParameter != m_customs.end() ? itParameter->second : std::string();
}

#include "public/agentconfig.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/debugassert.h"
#include "crypto/base64.h"
#include "crypto/payloadcipher.h"
#include "platform/platform.h"
#include "public/hostpath.h"
#include "public/jsonallocator.h"
#include "rapidjson/document.h"
#include "rapidjson/error/en.h"

// Members and elements are walked with iterators: GetObject would meet the Windows headers'
// macro of that name.

namespace {

namespace format = settingsformat;

// AES works on blocks of 16 bytes.
constexpr std::size_t kCipherBlockSize = 16;

// Every text taken from the settings ends at its first NUL, "\u0000" included.
std::string TextOf(const JsonValue& value) {
    return std::string(value.GetString());
}

// The member of that name; null when there is none.
const JsonValue* FindValue(const JsonValue& object, const char* name) {
    const auto itMember = object.FindMember(name);
    return itMember != object.MemberEnd() ? &itMember->value : nullptr;
}

// The text of a string member; false when the member is missing or is not a string.
bool FindText(const JsonValue& object, const char* name, std::string* text) {
    const JsonValue* value = FindValue(object, name);
    if (value == nullptr || !value->IsString()) {
        return false;
    }
    *text = TextOf(*value);
    return true;
}

JsonParseError ParseErrorOf(const JsonDocument& document) {
    return {document.GetErrorOffset(), rapidjson::GetParseError_En(document.GetParseError())};
}

SectionState StateOf(const JsonValue* value, bool isRead) {
    return value == nullptr ? SectionState::Missing
                            : (isRead ? SectionState::Read : SectionState::WrongType);
}

void ReadProductIds(const JsonValue* value, StoredSettings* settings, LoadReport* report) {
    if (value != nullptr && value->IsObject()) {
        report->productIds = SectionState::Read;
        settings->isSingleProductId = false;
        for (auto itMember = value->MemberBegin(); itMember != value->MemberEnd(); ++itMember) {
            const auto& member = *itMember;
            const std::string strLanguage = TextOf(member.name);
            const bool isInt = member.value.IsInt();
            if (isInt) {
                settings->productIds[strLanguage] = member.value.GetInt();
            }
            report->entries.push_back({SettingsSection::ProductIds, strLanguage, 0, std::string(),
                                       isInt ? EntryOutcome::Stored : EntryOutcome::NotInteger});
        }
    } else if (value != nullptr && value->IsInt()) {
        report->productIds = SectionState::Single;
        settings->isSingleProductId = true;
        settings->singleProductId = value->GetInt();
    } else {
        report->productIds = StateOf(value, false);
    }
}

void ReadHomeForShow(const JsonValue* value, StoredSettings* settings, LoadReport* report) {
    report->homeForShow = StateOf(value, value != nullptr && value->IsObject());
    if (report->homeForShow != SectionState::Read) {
        VELMORA_ASSERT(false);
        return;
    }
    for (auto itMember = value->MemberBegin(); itMember != value->MemberEnd(); ++itMember) {
        const auto& member = *itMember;
        const std::string strLanguage = TextOf(member.name);
        const bool isString = member.value.IsString();
        if (isString) {
            settings->homeForShow[strLanguage] = TextOf(member.value);
        }
        report->entries.push_back({SettingsSection::HomeForShow, strLanguage, 0, std::string(),
                                   isString ? EntryOutcome::Stored : EntryOutcome::NotString});
    }
}

// The key and the value of a custom link or an override, as the reader takes them.
EntryOutcome ReadElement(const JsonValue& element, const char* valueName, std::string* key,
                         std::string* value) {
    if (!element.IsObject()) {
        return EntryOutcome::NotObject;
    }
    if (!FindText(element, format::kKey, key)) {
        return EntryOutcome::NoKey;
    }
    return FindText(element, valueName, value) ? EntryOutcome::Stored : EntryOutcome::NoValue;
}

void ReadCustoms(const JsonValue* value, StoredSettings* settings, LoadReport* report) {
    report->customs = StateOf(value, value != nullptr && value->IsArray());
    if (report->customs == SectionState::WrongType) {
        VELMORA_ASSERT(false);
    }
    if (report->customs != SectionState::Read) {
        return;
    }
    std::size_t index = 0;
    for (auto itElement = value->Begin(); itElement != value->End(); ++itElement, ++index) {
        std::string strKey;
        std::string strParameter;
        const EntryOutcome outcome =
            ReadElement(*itElement, format::kParameter, &strKey, &strParameter);
        if (outcome == EntryOutcome::Stored) {
            settings->customs[strKey] = strParameter;
        }
        report->entries.push_back(
            {SettingsSection::Customs, std::string(), index, strKey, outcome});
    }
}

void ReadAgent(const JsonValue* value, StoredSettings* settings, LoadReport* report) {
    report->agent = StateOf(value, value != nullptr && value->IsObject());
    if (report->agent == SectionState::WrongType) {
        VELMORA_ASSERT(false);
    }
    if (report->agent != SectionState::Read) {
        return;
    }
    for (auto itMember = value->MemberBegin(); itMember != value->MemberEnd(); ++itMember) {
        const auto& member = *itMember;
        const std::string strLanguage = TextOf(member.name);
        if (!member.value.IsArray()) {
            report->entries.push_back(
                {SettingsSection::Agent, strLanguage, 0, std::string(), EntryOutcome::NotArray});
            continue;
        }
        if (member.value.Empty()) {
            report->entries.push_back(
                {SettingsSection::Agent, strLanguage, 0, std::string(), EntryOutcome::NoOverrides});
        }
        std::size_t index = 0;
        for (auto itElement = member.value.Begin(); itElement != member.value.End();
             ++itElement, ++index) {
            std::string strKey;
            std::string strAddress;
            const EntryOutcome outcome =
                ReadElement(*itElement, format::kAddress, &strKey, &strAddress);
            if (outcome == EntryOutcome::Stored) {
                settings->agentAddresses[format::OverrideKey(strLanguage, strKey)] = strAddress;
            }
            report->entries.push_back(
                {SettingsSection::Agent, strLanguage, index, strKey, outcome});
        }
    }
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

}  // namespace

AgentConfig::AgentConfig(NoLoad) noexcept : m_settings() {}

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
    LoadConfigFile(hostPath.substr(0, posSeparator + 1) + format::kConfigFileName);
}

void AgentConfig::LoadConfigFile(std::wstring path) {
    LoadConfigContent(ReadWholeFile(path));
}

LoadReport AgentConfig::LoadConfigContent(std::string content) {
    LoadReport report;
    report.cut = format::FindReaderCut(content);
    report.outerText = format::ReaderText(content);
    // The bytes are not needed past their text: memory stays within a few copies of the file.
    std::string().swap(content);
    // Both documents are parsed in place, in texts of our own: the same grammar, without a
    // copy of every string (the payload above all) into the document.
    std::string strText = report.outerText;
    JsonDocument newDoc;
    newDoc.ParseInsitu<rapidjson::kParseIterativeFlag>(&strText[0]);
    const JsonValue* payload = nullptr;
    if (newDoc.HasParseError()) {
        report.stop = LoadStop::OuterSyntax;
        report.parseError = ParseErrorOf(newDoc);
    } else if (!newDoc.IsObject()) {
        report.stop = LoadStop::OuterNotObject;
    } else if ((payload = FindValue(newDoc, format::kPayload)) == nullptr) {
        report.stop = LoadStop::NoPayload;
    } else if (!payload->IsString()) {
        report.stop = LoadStop::PayloadNotString;
    }
    if (report.stop == LoadStop::NoPayload) {
        for (auto itMember = newDoc.MemberBegin(); itMember != newDoc.MemberEnd(); ++itMember) {
            report.outerMembers.emplace_back(itMember->name.GetString(),
                                             itMember->name.GetStringLength());
        }
    }
    if (report.stop != LoadStop::Stored) {
        VELMORA_ASSERT(false);
        return report;
    }
    report.payload = TextOf(*payload);
    report.payloadCut = report.payload.size() < payload->GetStringLength();
    const std::string strCipher = Base64DecodeText(report.payload);
    report.cipherSize = strCipher.size();
    std::string strPlain;
    if (DecryptPayload(strCipher.data(), static_cast<unsigned>(strCipher.size()), &strPlain) != 0) {
        report.stop = strCipher.size() % kCipherBlockSize != 0 ? LoadStop::NotWholeBlocks
                                                               : LoadStop::BadPadding;
        return report;
    }
    LoadReport settingsReport = LoadSettings(std::move(strPlain));
    settingsReport.cut = report.cut;
    settingsReport.outerText = std::move(report.outerText);
    settingsReport.payload = std::move(report.payload);
    settingsReport.payloadCut = report.payloadCut;
    settingsReport.cipherSize = report.cipherSize;
    return settingsReport;
}

void AgentConfig::ReadSettings(std::string text) {
    LoadSettings(std::move(text));
}

LoadReport AgentConfig::LoadSettings(std::string text) {
    LoadReport report;
    report.settings = text;
    JsonDocument doc;
    doc.ParseInsitu<rapidjson::kParseIterativeFlag>(&text[0]);
    const JsonValue* domain = nullptr;
    if (doc.HasParseError()) {
        report.stop = LoadStop::SettingsSyntax;
        report.parseError = ParseErrorOf(doc);
    } else if (!doc.IsObject()) {
        report.stop = LoadStop::SettingsNotObject;
    } else if ((domain = FindValue(doc, format::kDomain)) == nullptr) {
        report.stop = LoadStop::NoDomain;
    } else if (!domain->IsString()) {
        report.stop = LoadStop::DomainNotString;
    }
    if (report.stop != LoadStop::Stored) {
        return report;
    }
    m_settings.domain = TextOf(*domain);
    ReadProductIds(FindValue(doc, format::kProductIds), &m_settings, &report);
    ReadHomeForShow(FindValue(doc, format::kHomeForShow), &m_settings, &report);
    ReadCustoms(FindValue(doc, format::kCustoms), &m_settings, &report);
    ReadAgent(FindValue(doc, format::kAgent), &m_settings, &report);
    return report;
}

std::string AgentConfig::GetDomain() const {
    return m_settings.domain;
}

int AgentConfig::GetProductIdByLanguage(std::string language) const {
    if (m_settings.isSingleProductId) {
        return m_settings.singleProductId;
    }
    const auto itId = m_settings.productIds.find(language);
    return itId != m_settings.productIds.end() ? itId->second : 0;
}

std::string AgentConfig::GetHomeForShowByLanguage(std::string language) const {
    auto itText = m_settings.homeForShow.find(language);
    if (itText == m_settings.homeForShow.end()) {
        itText = m_settings.homeForShow.find(format::kBase);
    }
    return itText != m_settings.homeForShow.end() ? itText->second : std::string();
}

std::string AgentConfig::GetAgentAddress(std::string language, std::string key) const {
    const auto& addresses = m_settings.agentAddresses;
    auto itAddress = addresses.find(format::LanguageOverrideKey(language, key));
    if (itAddress == addresses.end()) {
        itAddress = addresses.find(key);
    }
    return itAddress != addresses.end() ? itAddress->second : std::string();
}

std::string AgentConfig::GetCustomParameter(std::string key) const {
    const auto itParameter = m_settings.customs.find(key);
    return itParameter != m_settings.customs.end() ? itParameter->second : std::string();
}

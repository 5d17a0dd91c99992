#include "public/agentconfig.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/debugassert.h"
#include "platform/platform.h"
#include "public/boundedfileread.h"
#include "public/hostpath.h"
#include "public/insituparse.h"
#include "public/jsonallocator.h"
#include "public/payloaddecrypt.h"
#include "rapidjson/document.h"
#include "rapidjson/error/en.h"

// Members and elements are walked with iterators: GetObject would meet the Windows headers'
// macro of that name.

namespace {

namespace format = settingsformat;

// Whether a JSON text may hold a string with a NUL: only the escape "\u0000" makes one (a raw
// NUL ends the text, and no surrogate pair gives 0), and an escaped backslash before "u0000"
// only makes the answer needlessly true.
bool MayHoldEscapedNul(const std::string& text) {
    return std::string_view(text).find("\\u0000") != std::string_view::npos;
}

// A JSON string as the reader keeps every text of the settings: up to its first NUL, "\u0000"
// included; the whole string of a text that holds no "\u0000". In-situ strings end in a NUL of
// their own, so a short one is scanned in place.
std::string_view TextOf(const JsonValue& value, bool mayHoldNul = true) {
    constexpr rapidjson::SizeType kShortText = 64;
    const char* const pText = value.GetString();
    const rapidjson::SizeType nLength = value.GetStringLength();
    if (!mayHoldNul) {
        return std::string_view(pText, nLength);
    }
    if (nLength > kShortText) {
        const void* pNul = std::memchr(pText, '\0', nLength);
        return std::string_view(pText, pNul != nullptr ? static_cast<std::size_t>(
                                                             static_cast<const char*>(pNul) - pText)
                                                       : nLength);
    }
    std::size_t nText = 0;
    while (nText < nLength && pText[nText] != '\0') {
        ++nText;
    }
    return std::string_view(pText, nText);
}

// The first member of that name, null when there is none. Names compare as RapidJSON's
// FindMember compares them: over their whole length, so that a name holding "\u0000" matches
// none of ours.
template <std::size_t kNameSize>
const JsonValue* FindValue(const JsonValue& object, const char (&name)[kNameSize]) {
    constexpr std::size_t nName = kNameSize - 1;
    for (auto itMember = object.MemberBegin(); itMember != object.MemberEnd(); ++itMember) {
        if (itMember->name.GetStringLength() == nName &&
            std::memcmp(itMember->name.GetString(), name, nName) == 0) {
            return &itMember->value;
        }
    }
    return nullptr;
}

// The text of a string member; false when the member is missing or is not a string.
template <std::size_t kNameSize>
bool FindText(const JsonValue& object, const char (&name)[kNameSize], bool mayHoldNul,
              std::string_view* text) {
    const JsonValue* value = FindValue(object, name);
    if (value == nullptr || !value->IsString()) {
        return false;
    }
    *text = TextOf(*value, mayHoldNul);
    return true;
}

JsonParseError ParseErrorOf(const JsonDocument& document) {
    return {document.GetErrorOffset(), rapidjson::GetParseError_En(document.GetParseError())};
}

SectionState StateOf(const JsonValue* value, bool isRead) {
    return value == nullptr ? SectionState::Missing
                            : (isRead ? SectionState::Read : SectionState::WrongType);
}

// The one reader of the settings. The host's load stores and reports nothing else; the tool
// hands a report that the same code fills as it goes.
class SettingsReader {
public:
    // mayHoldNul: whether the text read may hold "\u0000".
    SettingsReader(StoredSettings* settings, LoadReport* report, bool mayHoldNul)
        : m_settings(settings), m_report(report), m_mayHoldNul(mayHoldNul) {}

    void ReadProductIds(const JsonValue* value);
    void ReadHomeForShow(const JsonValue* value);
    void ReadCustoms(const JsonValue* value);
    void ReadAgent(const JsonValue* value);

private:
    void SetState(SectionState LoadReport::*section, SectionState state) {
        if (m_report != nullptr) {
            m_report->*section = state;
        }
    }
    void Tell(SettingsSection section, std::string_view language, std::size_t index,
              std::string_view key, EntryOutcome outcome) {
        if (m_report != nullptr) {
            m_report->entries.push_back(
                {section, std::string(language), index, std::string(key), outcome});
        }
    }

    std::string_view Text(const JsonValue& value) const { return TextOf(value, m_mayHoldNul); }
    template <std::size_t kNameSize>
    EntryOutcome ReadElement(const JsonValue& element, const char (&valueName)[kNameSize],
                             std::string_view* key, std::string_view* value) const;

    StoredSettings* m_settings;
    LoadReport* m_report;
    bool m_mayHoldNul;
    // The key of the override being stored, its buffer reused.
    std::string m_strOverrideKey;
};

void SettingsReader::ReadProductIds(const JsonValue* value) {
    if (value != nullptr && value->IsObject()) {
        SetState(&LoadReport::productIds, SectionState::Read);
        m_settings->isSingleProductId = false;
        m_settings->productIds.Reserve(m_settings->productIds.Size() + value->MemberCount());
        for (auto itMember = value->MemberBegin(); itMember != value->MemberEnd(); ++itMember) {
            const auto& member = *itMember;
            const std::string_view language = Text(member.name);
            const bool isInt = member.value.IsInt();
            Tell(SettingsSection::ProductIds, language, 0, std::string_view(),
                 isInt ? EntryOutcome::Stored : EntryOutcome::NotInteger);
            if (isInt) {
                m_settings->productIds.Set(language, member.value.GetInt());
            }
        }
    } else if (value != nullptr && value->IsInt()) {
        SetState(&LoadReport::productIds, SectionState::Single);
        m_settings->isSingleProductId = true;
        m_settings->singleProductId = value->GetInt();
    } else {
        SetState(&LoadReport::productIds, StateOf(value, false));
    }
}

void SettingsReader::ReadHomeForShow(const JsonValue* value) {
    const SectionState state = StateOf(value, value != nullptr && value->IsObject());
    SetState(&LoadReport::homeForShow, state);
    if (state != SectionState::Read) {
        VELMORA_ASSERT(false);
        return;
    }
    m_settings->homeForShow.Reserve(m_settings->homeForShow.Size() + value->MemberCount());
    for (auto itMember = value->MemberBegin(); itMember != value->MemberEnd(); ++itMember) {
        const auto& member = *itMember;
        const std::string_view language = Text(member.name);
        const bool isString = member.value.IsString();
        Tell(SettingsSection::HomeForShow, language, 0, std::string_view(),
             isString ? EntryOutcome::Stored : EntryOutcome::NotString);
        if (isString) {
            m_settings->homeForShow.SetText(language, Text(member.value));
        }
    }
}

// The key and the value of a custom link or an override, as the reader takes them.
template <std::size_t kNameSize>
EntryOutcome SettingsReader::ReadElement(const JsonValue& element,
                                         const char (&valueName)[kNameSize], std::string_view* key,
                                         std::string_view* value) const {
    *key = std::string_view();
    if (!element.IsObject()) {
        return EntryOutcome::NotObject;
    }
    if (!FindText(element, format::kKey, m_mayHoldNul, key)) {
        return EntryOutcome::NoKey;
    }
    return FindText(element, valueName, m_mayHoldNul, value) ? EntryOutcome::Stored
                                                             : EntryOutcome::NoValue;
}

void SettingsReader::ReadCustoms(const JsonValue* value) {
    const SectionState state = StateOf(value, value != nullptr && value->IsArray());
    SetState(&LoadReport::customs, state);
    if (state == SectionState::WrongType) {
        VELMORA_ASSERT(false);
    }
    if (state != SectionState::Read) {
        return;
    }
    m_settings->customs.Reserve(m_settings->customs.Size() + value->Size());
    std::size_t index = 0;
    for (auto itElement = value->Begin(); itElement != value->End(); ++itElement, ++index) {
        std::string_view key;
        std::string_view parameter;
        const EntryOutcome outcome = ReadElement(*itElement, format::kParameter, &key, &parameter);
        Tell(SettingsSection::Customs, std::string_view(), index, key, outcome);
        if (outcome == EntryOutcome::Stored) {
            m_settings->customs.SetText(key, parameter);
        }
    }
}

void SettingsReader::ReadAgent(const JsonValue* value) {
    const SectionState state = StateOf(value, value != nullptr && value->IsObject());
    SetState(&LoadReport::agent, state);
    if (state == SectionState::WrongType) {
        VELMORA_ASSERT(false);
    }
    if (state != SectionState::Read) {
        return;
    }
    std::size_t nOverrides = m_settings->agentAddresses.Size();
    for (auto itMember = value->MemberBegin(); itMember != value->MemberEnd(); ++itMember) {
        nOverrides += itMember->value.IsArray() ? itMember->value.Size() : 0;
    }
    m_settings->agentAddresses.Reserve(nOverrides);
    for (auto itMember = value->MemberBegin(); itMember != value->MemberEnd(); ++itMember) {
        const auto& member = *itMember;
        const std::string_view language = Text(member.name);
        if (!member.value.IsArray()) {
            Tell(SettingsSection::Agent, language, 0, std::string_view(), EntryOutcome::NotArray);
            continue;
        }
        if (member.value.Empty()) {
            Tell(SettingsSection::Agent, language, 0, std::string_view(),
                 EntryOutcome::NoOverrides);
        }
        std::size_t index = 0;
        for (auto itElement = member.value.Begin(); itElement != member.value.End();
             ++itElement, ++index) {
            std::string_view key;
            std::string_view address;
            const EntryOutcome outcome = ReadElement(*itElement, format::kAddress, &key, &address);
            Tell(SettingsSection::Agent, language, index, key, outcome);
            if (outcome == EntryOutcome::Stored) {
                format::MakeOverrideKey(language, key, &m_strOverrideKey);
                m_settings->agentAddresses.SetText(m_strOverrideKey, address);
            }
        }
    }
}

// Reads a settings text that ends in kParseSlack zero bytes, up to its first NUL. Stores
// nothing unless it is a JSON object with a string domain.
void ReadSettingsBuffer(std::string* text, StoredSettings* settings, LoadReport* report) {
    JsonDocument doc;
    // Asked before the parse, which decodes the escapes in place.
    const bool mayHoldNul = MayHoldEscapedNul(*text);
    ParseInPlace(text, &doc);
    const JsonValue* domain = nullptr;
    LoadStop stop = LoadStop::Stored;
    if (doc.HasParseError()) {
        stop = LoadStop::SettingsSyntax;
        if (report != nullptr) {
            report->parseError = ParseErrorOf(doc);
        }
    } else if (!doc.IsObject()) {
        stop = LoadStop::SettingsNotObject;
    } else if ((domain = FindValue(doc, format::kDomain)) == nullptr) {
        stop = LoadStop::NoDomain;
    } else if (!domain->IsString()) {
        stop = LoadStop::DomainNotString;
    }
    if (report != nullptr) {
        report->stop = stop;
    }
    if (stop != LoadStop::Stored) {
        return;
    }
    settings->domain.assign(TextOf(*domain));
    SettingsReader reader(settings, report, mayHoldNul);
    reader.ReadProductIds(FindValue(doc, format::kProductIds));
    reader.ReadHomeForShow(FindValue(doc, format::kHomeForShow));
    reader.ReadCustoms(FindValue(doc, format::kCustoms));
    reader.ReadAgent(FindValue(doc, format::kAgent));
}

// Reads a settings text up to its first NUL: the decrypted payload, which has room for the
// slack behind it, or a plain settings document.
void ReadSettingsText(std::string text, StoredSettings* settings, LoadReport* report) {
    if (report != nullptr) {
        report->settings = text;
    }
    AppendParseSlack(&text);
    ReadSettingsBuffer(&text, settings, report);
}

// The cipher text of a configuration file's payload, from the file's bytes; false when the
// reader finds no payload string.
bool ReadPayload(std::string content, std::string* cipher, LoadReport* report) {
    if (report != nullptr) {
        report->cut = format::FindReaderCut(content);
    }
    // The document is parsed in place of the bytes: the same grammar, without a copy of every
    // string (the payload above all) into the document.
    format::MakeReaderText(&content);
    if (report != nullptr) {
        report->outerText = content;
    }
    AppendParseSlack(&content);
    JsonDocument newDoc;
    ParseInPlace(&content, &newDoc);
    const JsonValue* payload = nullptr;
    LoadStop stop = LoadStop::Stored;
    if (newDoc.HasParseError()) {
        stop = LoadStop::OuterSyntax;
    } else if (!newDoc.IsObject()) {
        stop = LoadStop::OuterNotObject;
    } else if ((payload = FindValue(newDoc, format::kPayload)) == nullptr) {
        stop = LoadStop::NoPayload;
    } else if (!payload->IsString()) {
        stop = LoadStop::PayloadNotString;
    }
    if (report != nullptr) {
        report->stop = stop;
        if (stop == LoadStop::OuterSyntax) {
            report->parseError = ParseErrorOf(newDoc);
        } else if (stop == LoadStop::NoPayload) {
            for (auto itMember = newDoc.MemberBegin(); itMember != newDoc.MemberEnd(); ++itMember) {
                report->outerMembers.emplace_back(itMember->name.GetString(),
                                                  itMember->name.GetStringLength());
            }
        }
    }
    if (stop != LoadStop::Stored) {
        VELMORA_ASSERT(false);
        return false;
    }
    // Decoded straight from the parsed string.
    const std::string_view payloadText = TextOf(*payload);
    *cipher = PayloadCipher(payloadText);
    if (report != nullptr) {
        report->payload.assign(payloadText);
        report->payloadCut = payloadText.size() < payload->GetStringLength();
        report->cipherSize = cipher->size();
    }
    return true;
}

// The one reader of a configuration file's bytes, for the host's load (no report) and the tool's.
void ReadConfigContent(std::string content, StoredSettings* settings, LoadReport* report) {
    std::string strCipher;
    // The bytes and their document are released before the settings are read: memory stays
    // within a few copies of the file.
    if (!ReadPayload(std::move(content), &strCipher, report)) {
        return;
    }
    std::string strPlain;
    const LoadStop stop = DecryptPayloadCipher(strCipher, &strPlain);
    if (stop != LoadStop::Stored) {
        if (report != nullptr) {
            report->stop = stop;
        }
        return;
    }
    std::string().swap(strCipher);
    ReadSettingsText(std::move(strPlain), settings, report);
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
    ReadConfigContent(std::move(content), &config.m_settings, nullptr);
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
    ReadConfigContent(ReadBoundedFile(path, format::kMaxConfigFileSize, kParseSlack), &m_settings,
                      nullptr);
}

LoadReport AgentConfig::LoadConfigContent(std::string content) {
    LoadReport report;
    ReadConfigContent(std::move(content), &m_settings, &report);
    return report;
}

void AgentConfig::ReadSettings(std::string text) {
    ReadSettingsText(std::move(text), &m_settings, nullptr);
}

LoadReport AgentConfig::LoadSettings(std::string text) {
    LoadReport report;
    ReadSettingsText(std::move(text), &m_settings, &report);
    return report;
}

std::string AgentConfig::GetDomain() const {
    return m_settings.domain;
}

int AgentConfig::GetProductIdByLanguage(std::string language) const {
    if (m_settings.isSingleProductId) {
        return m_settings.singleProductId;
    }
    const std::int32_t* id = m_settings.productIds.Find(language);
    return id != nullptr ? *id : 0;
}

std::string AgentConfig::GetHomeForShowByLanguage(std::string language) const {
    std::string_view text;
    if (m_settings.homeForShow.FindText(language, &text) ||
        m_settings.homeForShow.FindText(format::kBase, &text)) {
        return std::string(text);
    }
    return std::string();
}

std::string AgentConfig::GetAgentAddress(std::string language, std::string key) const {
    std::string_view address;
    if (m_settings.agentAddresses.FindText(format::LanguageOverrideKey(language, key), &address) ||
        m_settings.agentAddresses.FindText(key, &address)) {
        return std::string(address);
    }
    return std::string();
}

std::string AgentConfig::GetCustomParameter(std::string key) const {
    std::string_view parameter;
    return m_settings.customs.FindText(key, &parameter) ? std::string(parameter) : std::string();
}

// The load of the settings: the outer document and its payload member, the settings document
// entry by entry, and the queries over what was stored.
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
    const JsonValue* pValue = FindValue(object, name);
    if (pValue == nullptr || !pValue->IsString()) {
        return false;
    }
    *text = TextOf(*pValue, mayHoldNul);
    return true;
}

JsonParseError ParseErrorOf(const JsonDocument& document) {
    return {document.GetErrorOffset(), rapidjson::GetParseError_En(document.GetParseError())};
}

// Where the read of a parsed document stops on the way to the string member it needs: at the
// parse, the root, the member or the member's type.
struct DocumentStops {
    LoadStop syntax;
    LoadStop notObject;
    LoadStop noMember;
    LoadStop notString;
};
constexpr DocumentStops kOuterStops = {LoadStop::OuterSyntax, LoadStop::OuterNotObject,
                                       LoadStop::NoPayload, LoadStop::PayloadNotString};
constexpr DocumentStops kSettingsStops = {LoadStop::SettingsSyntax, LoadStop::SettingsNotObject,
                                          LoadStop::NoDomain, LoadStop::DomainNotString};

// LoadStop::Stored with *member the string member of that name of the document's root object;
// else the stop that tells why there is none.
template <std::size_t kNameSize>
LoadStop FindStringMember(const JsonDocument& document, const char (&name)[kNameSize],
                          const DocumentStops& stops, const JsonValue** member) {
    if (document.HasParseError()) {
        return stops.syntax;
    }
    if (!document.IsObject()) {
        return stops.notObject;
    }
    *member = FindValue(document, name);
    if (*member == nullptr) {
        return stops.noMember;
    }
    return (*member)->IsString() ? LoadStop::Stored : stops.notString;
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

    // Tells the state of a section that may be missing; true when it is to be read. One of a
    // type the reader takes nothing from meets the debug assertion.
    bool EnterSection(SectionState LoadReport::*section, const JsonValue* value, bool isRead) {
        const SectionState state = StateOf(value, isRead);
        SetState(section, state);
        if (state == SectionState::WrongType) {
            VELMORA_ASSERT(false);
        }
        return state == SectionState::Read;
    }

    std::string_view Text(const JsonValue& value) const { return TextOf(value, m_mayHoldNul); }
    // Tells every member of a section's object, by language, and stores those of the type
    // isStored takes: the rest are of the type wrongType tells.
    template <typename IsStored, typename Store>
    void ReadLanguages(const JsonValue& object, SettingsSection section, EntryOutcome wrongType,
                       IsStored isStored, Store store) {
        for (auto itMember = object.MemberBegin(); itMember != object.MemberEnd(); ++itMember) {
            const std::string_view language = Text(itMember->name);
            const bool bStored = isStored(itMember->value);
            Tell(section, language, 0, std::string_view(),
                 bStored ? EntryOutcome::Stored : wrongType);
            if (bStored) {
                store(language, itMember->value);
            }
        }
    }
    template <std::size_t kNameSize>
    EntryOutcome ReadElement(const JsonValue& element, const char (&valueName)[kNameSize],
                             std::string_view* key, std::string_view* value) const;

    StoredSettings* m_settings;
    LoadReport* m_report;
    bool m_mayHoldNul;
    // The key of the override being stored, its buffer reused.
    std::string m_overrideKey;
};

void SettingsReader::ReadProductIds(const JsonValue* value) {
    if (value != nullptr && value->IsObject()) {
        SetState(&LoadReport::productIds, SectionState::Read);
        m_settings->isSingleProductId = false;
        m_settings->productIds.Reserve(m_settings->productIds.Size() + value->MemberCount());
        ReadLanguages(
            *value, SettingsSection::ProductIds, EntryOutcome::NotInteger,
            [](const JsonValue& id) { return id.IsInt(); },
            [this](std::string_view language, const JsonValue& id) {
                m_settings->productIds.Set(language, id.GetInt());
            });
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
    ReadLanguages(
        *value, SettingsSection::HomeForShow, EntryOutcome::NotString,
        [](const JsonValue& text) { return text.IsString(); },
        [this](std::string_view language, const JsonValue& text) {
            m_settings->homeForShow.SetText(language, Text(text));
        });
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
    if (!EnterSection(&LoadReport::customs, value, value != nullptr && value->IsArray())) {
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
    if (!EnterSection(&LoadReport::agent, value, value != nullptr && value->IsObject())) {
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
                format::MakeOverrideKey(language, key, &m_overrideKey);
                m_settings->agentAddresses.SetText(m_overrideKey, address);
            }
        }
    }
}

// Reads a settings text that ends in kParseSlack zero bytes, up to its first NUL. Stores
// nothing unless it is a JSON object with a string domain.
void ReadSettingsBuffer(std::string* text, StoredSettings* settings, LoadReport* report) {
    JsonDocument document;
    // Asked before the parse, which decodes the escapes in place.
    const bool bMayHoldNul = MayHoldEscapedNul(*text);
    ParseInPlace(text, &document);
    const JsonValue* pDomain = nullptr;
    const LoadStop stop = FindStringMember(document, format::kDomain, kSettingsStops, &pDomain);
    if (report != nullptr) {
        if (stop == LoadStop::SettingsSyntax) {
            report->parseError = ParseErrorOf(document);
        }
        report->stop = stop;
    }
    if (stop != LoadStop::Stored) {
        return;
    }
    settings->domain.assign(TextOf(*pDomain));
    SettingsReader reader(settings, report, bMayHoldNul);
    reader.ReadProductIds(FindValue(document, format::kProductIds));
    reader.ReadHomeForShow(FindValue(document, format::kHomeForShow));
    reader.ReadCustoms(FindValue(document, format::kCustoms));
    reader.ReadAgent(FindValue(document, format::kAgent));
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
    JsonDocument document;
    ParseInPlace(&content, &document);
    const JsonValue* pPayload = nullptr;
    const LoadStop stop = FindStringMember(document, format::kPayload, kOuterStops, &pPayload);
    if (report != nullptr) {
        report->stop = stop;
        if (stop == LoadStop::OuterSyntax) {
            report->parseError = ParseErrorOf(document);
        } else if (stop == LoadStop::NoPayload) {
            for (auto itMember = document.MemberBegin(); itMember != document.MemberEnd();
                 ++itMember) {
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
    const std::string_view payloadText = TextOf(*pPayload);
    *cipher = PayloadCipher(payloadText);
    if (report != nullptr) {
        report->payload.assign(payloadText);
        report->payloadCut = payloadText.size() < pPayload->GetStringLength();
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

LoadReport AgentConfig::ReadConfigContentWithReport(std::string content) {
    LoadReport report;
    ReadConfigContent(std::move(content), &m_settings, &report);
    return report;
}

void AgentConfig::ReadSettings(std::string text) {
    ReadSettingsText(std::move(text), &m_settings, nullptr);
}

LoadReport AgentConfig::ReadSettingsWithReport(std::string text) {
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
    const std::int32_t* pId = m_settings.productIds.Find(language);
    return pId != nullptr ? *pId : 0;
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

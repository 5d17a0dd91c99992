// The load of the settings: the outer document and its payload member, the settings document
// entry by entry, and the queries over what was stored. Each document is parsed once, in place,
// into what the load keeps of it: no document tree is built.
#include "public/agentconfig.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "base/debugassert.h"
#include "platform/platform.h"
#include "public/boundedfileread.h"
#include "public/hostpath.h"
#include "public/insituparse.h"
#include "public/payloaddecrypt.h"
#include "public/plainjsonscan.h"
#include "rapidjson/error/en.h"
#include "rapidjson/reader.h"

namespace {

namespace format = settingsformat;

// Whether a JSON text may hold a string with a NUL: only the escape "\u0000" makes one (a raw
// NUL ends the text, and no surrogate pair gives 0), and an escaped backslash before "u0000"
// only makes the answer needlessly true.
bool MayHoldEscapedNul(const char* text, std::size_t length) {
    return std::string_view(text, length).find("\\u0000") != std::string_view::npos;
}

// A JSON string as the reader keeps every text of the settings: up to its first NUL, "\u0000"
// included; the whole string of a text that holds no "\u0000". In-situ strings end in a NUL of
// their own, so a short one is scanned in place.
std::string_view TextOf(const char* text, std::size_t length, bool mayHoldNul = true) {
    constexpr std::size_t kShortText = 64;
    if (!mayHoldNul) {
        return std::string_view(text, length);
    }
    if (length > kShortText) {
        const void* pNul = std::memchr(text, '\0', length);
        return std::string_view(
            text, pNul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(pNul) - text)
                                  : length);
    }
    std::size_t nText = 0;
    while (nText < length && text[nText] != '\0') {
        ++nText;
    }
    return std::string_view(text, nText);
}

// Whether a member name is one of ours. Names compare over their whole length, as RapidJSON's
// FindMember compares them, so that a name holding "\u0000" matches none of ours.
template <std::size_t kNameSize>
bool IsName(std::string_view name, const char (&ours)[kNameSize]) {
    return name == std::string_view(ours, kNameSize - 1);
}

JsonParseError ParseErrorOf(const rapidjson::ParseResult& result) {
    return {result.Offset(), rapidjson::GetParseError_En(result.Code())};
}

// What the reader meets where it expects a value.
enum class ValueKind { String, Integer, Other, Object, Array };

// RapidJSON's events as values for a reader that takes what it needs of a document as the parse
// goes: a string, an integer (what a document's IsInt calls one: a number RapidJSON hands as an
// int, or as an unsigned that fits one), any other scalar, or the start of an object or array,
// which the reader enters or declines. A declined container is skipped whole, so the reader
// sees only the members and elements of containers it entered, and the names and ends of those.
template <typename Reader>
class ValueEvents
    : public rapidjson::BaseReaderHandler<rapidjson::UTF8<char>, ValueEvents<Reader>> {
public:
    explicit ValueEvents(Reader* reader) : m_reader(reader) {}

    bool Default() { return Value(ValueKind::Other); }
    bool Int(int value) { return Value(ValueKind::Integer, std::string_view(), value); }
    bool Uint(unsigned value) {
        return value <= INT_MAX
                   ? Value(ValueKind::Integer, std::string_view(), static_cast<std::int32_t>(value))
                   : Value(ValueKind::Other);
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return Value(ValueKind::String, std::string_view(text, length));
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        if (m_nSkipped == 0) {
            m_reader->Name(std::string_view(text, length));
        }
        return true;
    }
    bool StartObject() { return Value(ValueKind::Object); }
    bool StartArray() { return Value(ValueKind::Array); }
    bool EndObject(rapidjson::SizeType) { return End(); }
    bool EndArray(rapidjson::SizeType) { return End(); }

private:
    bool Value(ValueKind kind, std::string_view text = std::string_view(),
               std::int32_t integer = 0) {
        const bool isContainer = kind == ValueKind::Object || kind == ValueKind::Array;
        if (m_nSkipped != 0) {
            m_nSkipped += isContainer ? 1 : 0;
        } else if (!m_reader->Value(kind, text, integer) && isContainer) {
            m_nSkipped = 1;
        }
        return true;
    }
    bool End() {
        if (m_nSkipped != 0) {
            --m_nSkipped;
        } else {
            m_reader->End();
        }
        return true;
    }

    Reader* m_reader;
    // The depth within a declined container: 0 outside any.
    std::size_t m_nSkipped = 0;
};

// Where the read of a document stands: before its root value, in containers it entered, or
// after the root.
enum class Place {
    BeforeRoot,
    Root,
    ProductIds,
    HomeForShow,
    Customs,
    Agent,
    Overrides,
    Element,
    AfterRoot
};

// The outer document: its root's first payload member; on the tool's load also the names of
// its root's members.
class OuterReader {
public:
    // text: the start of the parsed text. memberNames: null, or where the names go.
    OuterReader(const char* text, std::vector<std::string>* memberNames)
        : m_text(text), m_memberNames(memberNames) {}

    void Name(std::string_view name) {
        m_isPayloadNext = !m_hasPayload && IsName(name, format::kPayload);
        m_hasPayload = m_hasPayload || m_isPayloadNext;
        if (m_memberNames != nullptr) {
            m_memberNames->emplace_back(name);
        }
    }
    bool Value(ValueKind kind, std::string_view text, std::int32_t) {
        if (m_place == Place::BeforeRoot) {
            m_isRootObject = kind == ValueKind::Object;
            m_place = m_isRootObject ? Place::Root : Place::AfterRoot;
            return m_isRootObject;
        }
        if (m_isPayloadNext) {
            m_isPayloadNext = false;
            m_isPayloadString = kind == ValueKind::String;
            if (m_isPayloadString) {
                m_payloadOffset = static_cast<std::size_t>(text.data() - m_text);
                m_payloadLength = text.size();
            }
        }
        return false;
    }
    void End() { m_place = Place::AfterRoot; }

    // After a parse without error: Stored when the root is an object whose first payload member
    // is a string, else the stop that tells why there is none.
    LoadStop Stop() const {
        if (!m_isRootObject) {
            return LoadStop::OuterNotObject;
        }
        if (!m_hasPayload) {
            return LoadStop::NoPayload;
        }
        return m_isPayloadString ? LoadStop::Stored : LoadStop::PayloadNotString;
    }
    // The payload string: where it starts in the parsed text, and its length.
    std::size_t PayloadOffset() const { return m_payloadOffset; }
    std::size_t PayloadLength() const { return m_payloadLength; }

private:
    const char* m_text;
    std::vector<std::string>* m_memberNames;
    Place m_place = Place::BeforeRoot;
    bool m_isRootObject = false;
    bool m_hasPayload = false;
    bool m_isPayloadNext = false;
    bool m_isPayloadString = false;
    std::size_t m_payloadOffset = 0;
    std::size_t m_payloadLength = 0;
};

// A stored entry of ProductIds, and one of HomeForShow, Customs or Agent, as it lies in the
// parsed text.
struct IdEntry {
    std::string_view language;
    std::int32_t id;
};
struct TextEntry {
    std::string_view key;
    std::string_view text;
};

// The entries of a section that are to be stored, and the bytes their keys and texts take in
// the stored map.
template <typename Entry>
struct SectionEntries {
    std::vector<Entry> entries;
    std::size_t textBytes = 0;

    void Add(const Entry& entry, std::size_t nKeyBytes, std::size_t nTextBytes) {
        entries.push_back(entry);
        textBytes += nKeyBytes + nTextBytes;
    }
};

// A language of Agent whose overrides are an array: its name, and where its overrides start
// among all of them.
struct OverrideLanguage {
    std::string_view language;
    std::size_t firstOverride;
};

// The one reader of the settings, which the parse hands every value as it goes. It keeps what
// is to be stored, and once the whole text has parsed and its root proved to be an object with a
// string domain, stores it section by section in the library's fixed order, whatever the order
// of the document: the first member of each name counts. The host's load stores and reports
// nothing else; the tool's load is told what became of every entry.
class SettingsReader {
public:
    // mayHoldNul: whether a string of the text may hold a NUL (MayHoldEscapedNul).
    SettingsReader(bool mayHoldNul, bool isReported)
        : m_mayHoldNul(mayHoldNul), m_isReported(isReported) {}

    void Name(std::string_view name);
    bool Value(ValueKind kind, std::string_view text, std::int32_t integer);
    void End();

    // After a parse without error: Stored when the root is an object whose first domain member
    // is a string, else the stop that tells why nothing is stored.
    LoadStop Stop() const;
    // Stores what was read and tells report, when there is one, how each section and entry
    // went; for a Stop() of Stored. It allocates before it stores: memory that runs out leaves
    // the settings as they were.
    void Store(StoredSettings* settings, LoadReport* report);

private:
    // The member whose value comes next: of the root, or of a custom link or override.
    enum class Member { Other, Domain, ProductIds, HomeForShow, Customs, Agent, Key, Value };
    // What a custom link or an override holds so far.
    struct ElementRead {
        bool hasKey = false;
        bool hasValue = false;
        bool isKeyString = false;
        bool isValueString = false;
        std::string_view key;
        std::string_view value;
    };

    std::string_view Text(std::string_view text) const {
        return TextOf(text.data(), text.size(), m_mayHoldNul);
    }
    void Tell(SettingsSection section, std::string_view language, std::size_t index,
              std::string_view key, EntryOutcome outcome) {
        if (m_isReported) {
            m_told[static_cast<std::size_t>(section)].push_back(
                {section, std::string(language), index, std::string(key), outcome});
        }
    }

    Member RootMemberOf(std::string_view name);
    Member ElementMemberOf(std::string_view name);
    bool RootValue(ValueKind kind, std::string_view text, std::int32_t integer);
    bool EnterSection(bool isRead, SectionState* state, Place place);
    bool ElementStart(ValueKind kind);
    void ElementEnd();
    void StoreProductIds(StoredSettings* settings) const;
    void StoreAgent(char* keyBuffer, StoredSettings* settings) const;

    bool m_mayHoldNul;
    bool m_isReported;
    Place m_place = Place::BeforeRoot;
    Member m_member = Member::Other;
    // The root members met so far, one bit per Member.
    unsigned m_rootMembersMet = 0;
    // The name of the member whose value comes next in ProductIds, HomeForShow or Agent; the
    // language of the overrides being read.
    std::string_view m_name;
    std::string_view m_language;
    // The index of the next element of Customs or of a language's overrides.
    std::size_t m_index = 0;
    Place m_elementParent = Place::Customs;
    ElementRead m_element;

    bool m_isRootObject = false;
    bool m_hasDomain = false;
    bool m_isDomainString = false;
    std::string_view m_domain;
    SectionState m_productIdsState = SectionState::Missing;
    SectionState m_homeForShowState = SectionState::Missing;
    SectionState m_customsState = SectionState::Missing;
    SectionState m_agentState = SectionState::Missing;
    std::int32_t m_singleProductId = 0;
    SectionEntries<IdEntry> m_productIds;
    SectionEntries<TextEntry> m_homeForShow;
    SectionEntries<TextEntry> m_customs;
    SectionEntries<TextEntry> m_overrides;
    std::vector<OverrideLanguage> m_overrideLanguages;
    std::size_t m_longestOverrideKey = 0;
    // What became of the entries, by section, for the tool.
    std::vector<EntryReport> m_told[4];
};

SettingsReader::Member SettingsReader::RootMemberOf(std::string_view name) {
    const Member member = IsName(name, format::kDomain)        ? Member::Domain
                          : IsName(name, format::kProductIds)  ? Member::ProductIds
                          : IsName(name, format::kHomeForShow) ? Member::HomeForShow
                          : IsName(name, format::kCustoms)     ? Member::Customs
                          : IsName(name, format::kAgent)       ? Member::Agent
                                                               : Member::Other;
    const unsigned bit = 1u << static_cast<unsigned>(member);
    if (member == Member::Other || (m_rootMembersMet & bit) != 0) {
        return Member::Other;
    }
    m_rootMembersMet |= bit;
    return member;
}

SettingsReader::Member SettingsReader::ElementMemberOf(std::string_view name) {
    if (!m_element.hasKey && IsName(name, format::kKey)) {
        m_element.hasKey = true;
        return Member::Key;
    }
    const bool isValueName = m_elementParent == Place::Customs ? IsName(name, format::kParameter)
                                                               : IsName(name, format::kAddress);
    if (!m_element.hasValue && isValueName) {
        m_element.hasValue = true;
        return Member::Value;
    }
    return Member::Other;
}

void SettingsReader::Name(std::string_view name) {
    if (m_place == Place::Root) {
        m_member = RootMemberOf(name);
    } else if (m_place == Place::Element) {
        m_member = ElementMemberOf(name);
    } else {
        m_name = Text(name);
    }
}

bool SettingsReader::EnterSection(bool isRead, SectionState* state, Place place) {
    *state = isRead ? SectionState::Read : SectionState::WrongType;
    if (isRead) {
        m_place = place;
        m_index = 0;
    }
    return isRead;
}

bool SettingsReader::RootValue(ValueKind kind, std::string_view text, std::int32_t integer) {
    switch (m_member) {
        case Member::Domain:
            m_hasDomain = true;
            m_isDomainString = kind == ValueKind::String;
            m_domain = TextOf(text.data(), text.size());
            return false;
        case Member::ProductIds:
            if (kind == ValueKind::Integer) {
                m_productIdsState = SectionState::Single;
                m_singleProductId = integer;
                return false;
            }
            return EnterSection(kind == ValueKind::Object, &m_productIdsState, Place::ProductIds);
        case Member::HomeForShow:
            return EnterSection(kind == ValueKind::Object, &m_homeForShowState, Place::HomeForShow);
        case Member::Customs:
            return EnterSection(kind == ValueKind::Array, &m_customsState, Place::Customs);
        case Member::Agent:
            return EnterSection(kind == ValueKind::Object, &m_agentState, Place::Agent);
        default:
            return false;
    }
}

// An element of Customs or of a language's overrides: entered when it is an object.
bool SettingsReader::ElementStart(ValueKind kind) {
    if (kind == ValueKind::Object) {
        m_elementParent = m_place;
        m_place = Place::Element;
        m_element = ElementRead();
        return true;
    }
    if (m_place == Place::Customs) {
        Tell(SettingsSection::Customs, std::string_view(), m_index, std::string_view(),
             EntryOutcome::NotObject);
    } else {
        Tell(SettingsSection::Agent, m_language, m_index, std::string_view(),
             EntryOutcome::NotObject);
    }
    ++m_index;
    return false;
}

void SettingsReader::ElementEnd() {
    std::string_view key;
    EntryOutcome outcome = EntryOutcome::NoKey;
    if (m_element.isKeyString) {
        key = m_element.key;
        outcome = m_element.isValueString ? EntryOutcome::Stored : EntryOutcome::NoValue;
    }
    const TextEntry entry = {key, m_element.value};
    if (m_elementParent == Place::Customs) {
        Tell(SettingsSection::Customs, std::string_view(), m_index, key, outcome);
        if (outcome == EntryOutcome::Stored) {
            m_customs.Add(entry, key.size(), entry.text.size());
        }
    } else {
        Tell(SettingsSection::Agent, m_language, m_index, key, outcome);
        if (outcome == EntryOutcome::Stored) {
            const std::size_t nKey = format::OverrideKeySize(m_language, key);
            m_overrides.Add(entry, nKey, entry.text.size());
            m_longestOverrideKey = nKey > m_longestOverrideKey ? nKey : m_longestOverrideKey;
        }
    }
    ++m_index;
    m_place = m_elementParent;
}

bool SettingsReader::Value(ValueKind kind, std::string_view text, std::int32_t integer) {
    switch (m_place) {
        case Place::BeforeRoot:
            m_isRootObject = kind == ValueKind::Object;
            m_place = m_isRootObject ? Place::Root : Place::AfterRoot;
            return m_isRootObject;
        case Place::Root:
            return RootValue(kind, text, integer);
        case Place::ProductIds: {
            const bool isStored = kind == ValueKind::Integer;
            Tell(SettingsSection::ProductIds, m_name, 0, std::string_view(),
                 isStored ? EntryOutcome::Stored : EntryOutcome::NotInteger);
            if (isStored) {
                m_productIds.Add({m_name, integer}, m_name.size(), 0);
            }
            return false;
        }
        case Place::HomeForShow: {
            const bool isStored = kind == ValueKind::String;
            Tell(SettingsSection::HomeForShow, m_name, 0, std::string_view(),
                 isStored ? EntryOutcome::Stored : EntryOutcome::NotString);
            if (isStored) {
                const std::string_view home = Text(text);
                m_homeForShow.Add({m_name, home}, m_name.size(), home.size());
            }
            return false;
        }
        case Place::Customs:
        case Place::Overrides:
            return ElementStart(kind);
        case Place::Agent:
            if (kind == ValueKind::Array) {
                m_language = m_name;
                m_index = 0;
                m_place = Place::Overrides;
                m_overrideLanguages.push_back({m_language, m_overrides.entries.size()});
                return true;
            }
            Tell(SettingsSection::Agent, m_name, 0, std::string_view(), EntryOutcome::NotArray);
            return false;
        case Place::Element:
            if (m_member == Member::Key) {
                m_element.isKeyString = kind == ValueKind::String;
                m_element.key = Text(text);
            } else if (m_member == Member::Value) {
                m_element.isValueString = kind == ValueKind::String;
                m_element.value = Text(text);
            }
            return false;
        case Place::AfterRoot:
            break;
    }
    return false;
}

void SettingsReader::End() {
    switch (m_place) {
        case Place::Root:
            m_place = Place::AfterRoot;
            break;
        case Place::ProductIds:
        case Place::HomeForShow:
        case Place::Customs:
        case Place::Agent:
            m_place = Place::Root;
            break;
        case Place::Overrides:
            if (m_index == 0) {
                Tell(SettingsSection::Agent, m_language, 0, std::string_view(),
                     EntryOutcome::NoOverrides);
            }
            m_place = Place::Agent;
            break;
        case Place::Element:
            ElementEnd();
            break;
        case Place::BeforeRoot:
        case Place::AfterRoot:
            break;
    }
}

LoadStop SettingsReader::Stop() const {
    if (!m_isRootObject) {
        return LoadStop::SettingsNotObject;
    }
    if (!m_hasDomain) {
        return LoadStop::NoDomain;
    }
    return m_isDomainString ? LoadStop::Stored : LoadStop::DomainNotString;
}

void SettingsReader::StoreProductIds(StoredSettings* settings) const {
    if (m_productIdsState == SectionState::Single) {
        settings->isSingleProductId = true;
        settings->singleProductId = m_singleProductId;
    } else if (m_productIdsState == SectionState::Read) {
        settings->isSingleProductId = false;
        for (const IdEntry& entry : m_productIds.entries) {
            settings->productIds.Set(entry.language, entry.id);
        }
    }
}

// keyBuffer: room for the longest stored key, where each is composed.
void SettingsReader::StoreAgent(char* keyBuffer, StoredSettings* settings) const {
    const std::vector<TextEntry>& overrides = m_overrides.entries;
    for (std::size_t nLanguage = 0; nLanguage < m_overrideLanguages.size(); ++nLanguage) {
        const OverrideLanguage& language = m_overrideLanguages[nLanguage];
        const std::size_t nEnd = nLanguage + 1 < m_overrideLanguages.size()
                                     ? m_overrideLanguages[nLanguage + 1].firstOverride
                                     : overrides.size();
        for (std::size_t nOverride = language.firstOverride; nOverride < nEnd; ++nOverride) {
            const TextEntry& entry = overrides[nOverride];
            const std::size_t nKey =
                format::WriteOverrideKey(language.language, entry.key, keyBuffer);
            settings->agentAddresses.SetText(std::string_view(keyBuffer, nKey), entry.text);
        }
    }
}

void SettingsReader::Store(StoredSettings* settings, LoadReport* report) {
    if (report != nullptr) {
        report->productIds = m_productIdsState;
        report->homeForShow = m_homeForShowState;
        report->customs = m_customsState;
        report->agent = m_agentState;
        for (std::vector<EntryReport>& told : m_told) {
            report->entries.insert(report->entries.end(), std::make_move_iterator(told.begin()),
                                   std::make_move_iterator(told.end()));
        }
    }
    std::string strDomain(m_domain);
    std::string strOverrideKey(m_longestOverrideKey, '\0');
    if (m_productIdsState == SectionState::Read) {
        settings->productIds.ReserveFor(m_productIds.entries.size(), m_productIds.textBytes);
    }
    if (m_homeForShowState == SectionState::Read) {
        settings->homeForShow.ReserveFor(m_homeForShow.entries.size(), m_homeForShow.textBytes);
    }
    if (m_customsState == SectionState::Read) {
        settings->customs.ReserveFor(m_customs.entries.size(), m_customs.textBytes);
    }
    if (m_agentState == SectionState::Read) {
        settings->agentAddresses.ReserveFor(m_overrides.entries.size(), m_overrides.textBytes);
    }

    // From here on nothing allocates.
    settings->domain.swap(strDomain);
    StoreProductIds(settings);
    // A missing HomeForShow, or sections of a type the reader takes nothing from, are shapes
    // the format does not expect.
    if (m_homeForShowState != SectionState::Read) {
        VELMORA_ASSERT(false);
    }
    for (const TextEntry& entry : m_homeForShow.entries) {
        settings->homeForShow.SetText(entry.key, entry.text);
    }
    if (m_customsState == SectionState::WrongType) {
        VELMORA_ASSERT(false);
    }
    for (const TextEntry& entry : m_customs.entries) {
        settings->customs.SetText(entry.key, entry.text);
    }
    if (m_agentState == SectionState::WrongType) {
        VELMORA_ASSERT(false);
    }
    StoreAgent(&strOverrideKey[0], settings);
}

// Parses the length bytes at text, which kParseSlack zero bytes follow, up to their first NUL,
// handing the values to reader. The host's load tries the quick plain scan first, which takes
// nearly every document; one it declines, or the tool's load, RapidJSON's reader parses in place,
// into a fresh reader from freshReader() when the scan had started. The tool's load keeps
// RapidJSON's reading, the reference the host's is compared with.
template <typename Reader, typename FreshReader>
rapidjson::ParseResult ParseDocument(char* text, std::size_t length, bool tryPlainScan,
                                     Reader* reader, FreshReader freshReader) {
    if (tryPlainScan) {
        ValueEvents<Reader> plainEvents(reader);
        if (ScanPlainJson(text, &plainEvents)) {
            return rapidjson::ParseResult();
        }
        *reader = freshReader();
    }
    ValueEvents<Reader> events(reader);
    return ParseInPlace(text, length, &events);
}

// Reads the length bytes of a settings text, which kParseSlack zero bytes follow, in place up
// to its first NUL. Stores nothing unless it is a JSON object with a string domain.
void ReadSettingsBuffer(char* text, std::size_t length, StoredSettings* settings,
                        LoadReport* report) {
    // Whether a string may hold a NUL is told before RapidJSON's parse, which decodes the escapes
    // in place; a text the plain scan takes holds no escape.
    SettingsReader reader(report != nullptr && MayHoldEscapedNul(text, length), report != nullptr);
    const rapidjson::ParseResult result =
        ParseDocument(text, length, report == nullptr, &reader,
                      [&] { return SettingsReader(MayHoldEscapedNul(text, length), false); });
    const LoadStop stop = result.IsError() ? LoadStop::SettingsSyntax : reader.Stop();
    if (report != nullptr) {
        report->stop = stop;
        if (stop == LoadStop::SettingsSyntax) {
            report->parseError = ParseErrorOf(result);
        }
    }
    if (stop == LoadStop::Stored) {
        reader.Store(settings, report);
    }
}

// Reads a settings text up to its first NUL: the decrypted payload of the tool's load, which
// has room for the slack behind it, or a plain settings document.
void ReadSettingsText(std::string text, StoredSettings* settings, LoadReport* report) {
    if (report != nullptr) {
        report->settings = text;
    }
    AppendParseSlack(&text);
    ReadSettingsBuffer(&text[0], text.size() - kParseSlack, settings, report);
}

// The one reader of a configuration file's bytes, for the host's load (no report) and the
// tool's. Everything happens in the bytes' own buffer, which needs room for kParseSlack more
// behind them to take no copy: the outer document is parsed in place, the payload's Base64
// decoded in place of its characters, the cipher text decrypted where it lies and the settings
// parsed there, the rest of the outer document behind them giving their slack. The tool's load
// keeps copies of each step for its report, and decrypts into a text of its own, which it keeps
// as the settings it read.
void ReadConfigContent(std::string content, StoredSettings* settings, LoadReport* report) {
    if (report != nullptr) {
        report->cut = format::FindReaderCut(content);
    }
    format::MakeReaderText(&content);
    if (report != nullptr) {
        report->outerText = content;
    }
    AppendParseSlack(&content);
    char* const pText = &content[0];
    std::vector<std::string> memberNames;
    OuterReader outer(pText, report != nullptr ? &memberNames : nullptr);
    const rapidjson::ParseResult result =
        ParseDocument(pText, content.size() - kParseSlack, report == nullptr, &outer,
                      [&] { return OuterReader(pText, nullptr); });
    LoadStop stop = result.IsError() ? LoadStop::OuterSyntax : outer.Stop();
    if (report != nullptr) {
        report->stop = stop;
        if (stop == LoadStop::OuterSyntax) {
            report->parseError = ParseErrorOf(result);
        } else if (stop == LoadStop::NoPayload) {
            report->outerMembers = std::move(memberNames);
        }
    }
    if (stop != LoadStop::Stored) {
        VELMORA_ASSERT(false);
        return;
    }

    char* const pPayload = pText + outer.PayloadOffset();
    const std::size_t nPayload = TextOf(pPayload, outer.PayloadLength()).size();
    if (report != nullptr) {
        report->payload.assign(pPayload, nPayload);
        report->payloadCut = nPayload < outer.PayloadLength();
    }
    const std::size_t nCipher = DecodePayloadInPlace(pPayload, nPayload);
    if (report != nullptr) {
        report->cipherSize = nCipher;
        std::string strPlain;
        stop = DecryptPayloadCipher(std::string_view(pPayload, nCipher), &strPlain);
        if (stop != LoadStop::Stored) {
            report->stop = stop;
            return;
        }
        std::string().swap(content);
        ReadSettingsText(std::move(strPlain), settings, report);
        return;
    }
    std::size_t nPlain = 0;
    if (DecryptPayloadCipherInPlace(pPayload, nCipher, &nPlain) != LoadStop::Stored) {
        return;
    }
    // The plain text is shorter than the payload's characters, which the outer document's
    // closing quote and brace and then its own slack follow: the slack fits behind it.
    std::memset(pPayload + nPlain, 0, kParseSlack);
    ReadSettingsBuffer(pPayload, nPlain, settings, nullptr);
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

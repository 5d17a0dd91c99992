#include "check.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "crypto/base64.h"
#include "jsondocument.h"
#include "lcidsearch.h"
#include "linknames.h"
#include "public/agentconfig.h"
#include "public/settingsformat.h"
#include "rules.h"
#include "textmatch.h"
#include "webaddress.h"

namespace tool {
namespace {

namespace format = settingsformat;
using format::kBase;
using format::kDisable;
using format::kPayload;
constexpr char kBase64Separators[] = "\r\n\t ";

const std::vector<std::string>& SettingsMemberNames() {
    static const std::vector<std::string> kNames(std::begin(format::kSettingsMembers),
                                                 std::end(format::kSettingsMembers));
    return kNames;
}

// The known language names by their lower-case spelling, for suggestions.
const std::map<std::string, std::string>& KnownNamesByLowerCase() {
    static const std::map<std::string, std::string> kNames = [] {
        std::map<std::string, std::string> names;
        for (const std::string& name : KnownLanguageNames()) {
            names[AsciiLower(name)] = name;
        }
        return names;
    }();
    return kNames;
}

std::string LibraryText(const std::string& text) {
    return format::TextAsRead(text);
}

// Shells and browsers in common use refuse or cut addresses longer than this.
constexpr std::size_t kLongestAddress = 2048;
constexpr char kLongAddressEffect[] =
    "common shells and browsers refuse or cut addresses over 2,048 characters";

// The length of a UTF-8 text in UTF-16 code units, as the wide shell call receives it.
std::size_t Utf16Length(const std::string& text) {
    std::size_t nUnits = 0;
    for (const char ch : text) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        nUnits += (byte & 0xC0) == 0x80 ? 0 : (byte >= 0xF0 ? 2 : 1);
    }
    return nUnits;
}

// Whether an address starts with a scheme ("name:" before any '/', '?' or '#'); a drive letter
// such as "C:" counts, as Windows takes it for no page either.
bool HasScheme(const std::string& address) {
    const std::size_t colon = address.find(':');
    return colon != std::string::npos && colon > 0 && colon < address.find_first_of("/?#");
}

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// what names the text; parseError is what the library's reader reports for it.
std::string ByteOrderMarkMessage(const std::string& what, const std::string& parseError) {
    return "a byte-order mark (the bytes EF BB BF that some editors put before UTF-8): the "
           "library's JSON reader does not skip it but fails on it (\"" +
           parseError + "\" at the first byte), so it loads none of " + what +
           "; save as UTF-8 without a BOM (the other findings tell what the library reads "
           "then)";
}

// A finding at an offset of the text being checked.
struct RawFinding {
    std::size_t offset;
    Severity severity;
    const char* rule;
    std::string message;
};

std::vector<Finding> Locate(const TextPositions& positions, std::vector<RawFinding> raw) {
    std::stable_sort(raw.begin(), raw.end(),
                     [](const RawFinding& a, const RawFinding& b) { return a.offset < b.offset; });
    std::vector<Finding> findings;
    for (RawFinding& item : raw) {
        const TextPosition position = positions.Of(item.offset);
        findings.push_back(
            {position.line, position.column, item.severity, item.rule, std::move(item.message)});
    }
    return findings;
}

class SettingsChecker {
public:
    // config holds what the library stored from text.
    SettingsChecker(const std::string& text, const TextPositions& positions,
                    const AgentConfig& config, std::string markError)
        : m_text(text),
          m_positions(positions),
          m_config(config),
          m_markError(std::move(markError)) {
        for (const std::string& key : BuiltInLinkKeys()) {
            m_keyLookalikes.Add(key);
        }
    }

    std::vector<RawFinding> Run() {
        const std::string strRead = LibraryText(m_text);
        if (strRead.size() < m_text.size() && !IsBlank(m_text.substr(strRead.size() + 1))) {
            Warning(rule::kNulByte, strRead.size(),
                    "a NUL byte: the library reads the settings only up to here and ignores "
                    "the rest");
        }
        std::size_t start = 0;
        if (StartsWithByteOrderMark(strRead)) {
            Error(rule::kByteOrderMark, 0, ByteOrderMarkMessage("these settings", m_markError));
            start = kByteOrderMarkSize;
        }
        const JsonParseResult parsed = ParseJson(strRead, start);
        if (!parsed.ok) {
            Error(rule::kJsonSyntax, parsed.errorOffset,
                  "JSON syntax: " + parsed.errorMessage + " The library loads no settings.");
            return std::move(m_findings);
        }
        CheckRoot(parsed.root);
        return std::move(m_findings);
    }

private:
    void Error(const char* id, std::size_t offset, std::string message) {
        m_findings.push_back({offset, Severity::Error, id, std::move(message)});
    }
    void Warning(const char* id, std::size_t offset, std::string message) {
        m_findings.push_back({offset, Severity::Warning, id, std::move(message)});
    }

    void CheckRoot(const JsonNode& root) {
        if (!root.IsObject()) {
            Error(rule::kRootNotObject, root.offset,
                  "the settings are not a JSON object: the library loads none of them");
            return;
        }
        CheckTopLevelNames(root);
        CheckDomain(root);
        CheckProductIds(root);
        CheckHomeForShow(root);
        CheckCustoms(root);
        CheckAgent(root);
        CheckComposedLength(root);
    }

    // The longest composed address, without the host's version that ends every one.
    void CheckComposedLength(const JsonNode& root) {
        if (!m_bSettingsStored || m_domainLength > kLongestAddress) {
            return;
        }
        std::size_t nLongestId = 1;
        const JsonMember* ids = root.FindMember(format::kProductIds);
        if (ids != nullptr) {
            for (const JsonNode* value : IdValues(ids->value)) {
                if (value->isInt32) {
                    nLongestId = std::max(nLongestId, std::to_string(value->int32).size());
                }
            }
        }
        std::size_t nLongestParameter = 0;
        for (const format::LinkKind& kind : format::kLinkKinds) {
            nLongestParameter = std::max(nLongestParameter, Utf16Length(kind.parameter));
        }
        for (const std::string& key : m_customKeys) {
            nLongestParameter =
                std::max(nLongestParameter, Utf16Length(m_config.GetCustomParameter(key)));
        }
        const std::size_t nLength = m_domainLength + std::string("/go?pid=").size() + nLongestId +
                                    1 + nLongestParameter + std::string("&v=").size();
        if (nLength > kLongestAddress) {
            Warning(rule::kComposedAddressTooLong, m_domainOffset,
                    "the longest composed address is " + std::to_string(nLength) +
                        " characters long before the host's version: " + kLongAddressEffect);
        }
    }

    static std::vector<const JsonNode*> IdValues(const JsonNode& ids) {
        std::vector<const JsonNode*> values;
        if (ids.type == JsonNode::Type::Number) {
            values.push_back(&ids);
        }
        for (const JsonMember& member : ids.members) {
            values.push_back(&member.value);
        }
        return values;
    }

    void CheckTopLevelNames(const JsonNode& root) {
        std::map<std::string, const JsonMember*> firstByName;
        for (const JsonMember& member : root.members) {
            CheckCut(member.name, member.nameOffset, "member name");
            const std::string strName = LibraryText(member.name);
            const auto inserted = firstByName.emplace(strName, &member);
            if (!inserted.second) {
                Warning(rule::kRepeatedMember, member.nameOffset,
                        "repeated member " + Quote(strName) +
                            ": the library uses the first one, at " +
                            At(inserted.first->second->nameOffset));
            }
            const std::vector<std::string>& names = SettingsMemberNames();
            if (std::find(names.begin(), names.end(), strName) != names.end()) {
                continue;
            }
            const std::string strLookalike = FindLookalike(strName, names);
            if (!strLookalike.empty()) {
                Warning(rule::kMemberNameLookalike, member.nameOffset,
                        "the library ignores the member " + Quote(strName) + "; it reads " +
                            Quote(strLookalike) + ", spelled exactly so");
            }
        }
    }

    void CheckDomain(const JsonNode& root) {
        const JsonMember* domain = root.FindMember(format::kDomain);
        if (domain == nullptr) {
            Error(rule::kStartAddressMissing, root.offset,
                  "no " + Quote(format::kDomain) +
                      ": the library stores none of these settings (no product ids, texts, "
                      "custom links or overrides)");
            return;
        }
        if (!domain->value.IsString()) {
            Error(rule::kStartAddressNotString, domain->value.offset,
                  Quote(format::kDomain) +
                      " is not a string: the library stores none of these settings (no "
                      "product ids, texts, custom links or overrides)");
            return;
        }
        m_bSettingsStored = true;
        CheckCut(domain->value.text, domain->value.offset, Quote(format::kDomain));
        const std::string strDomain = LibraryText(domain->value.text);
        m_domainOffset = domain->value.offset;
        m_domainLength = Utf16Length(strDomain);
        CheckAddress(strDomain, domain->value.offset,
                     Quote(format::kDomain) + ", the start of every composed address,");
        if (!strDomain.empty() && strDomain.back() == '/') {
            Warning(rule::kStartAddressSlash, domain->value.offset,
                    Quote(format::kDomain) +
                        " ends with a slash: composed addresses hold \"//go?pid=\"");
        }
    }

    void CheckProductIds(const JsonNode& root) {
        const JsonMember* ids = root.FindMember(format::kProductIds);
        const std::string strNone =
            "no language has a product id: SetLanguage refuses every LCID and composed "
            "addresses carry pid=0";
        if (ids == nullptr) {
            Error(rule::kProductIdsMissing, root.offset,
                  "no " + Quote(format::kProductIds) + ": " + strNone);
            return;
        }
        const JsonNode& value = ids->value;
        if (value.type == JsonNode::Type::Number) {
            if (!value.isInt32) {
                Error(rule::kProductIdNotInt32, value.offset,
                      "the product id is not a 32-bit integer: the library ignores "
                      "it, so " +
                          strNone);
            } else if (value.int32 == 0) {
                Warning(rule::kProductIdZero, value.offset,
                        "product id 0 means none, so " + strNone);
            }
            return;
        }
        if (!value.IsObject()) {
            Error(rule::kProductIdsWrongType, value.offset,
                  Quote(format::kProductIds) + " is neither an object nor a number: " + strNone);
            return;
        }
        m_bIdsPerLanguage = true;
        std::map<std::string, std::size_t> firstByName;
        for (const JsonMember& member : value.members) {
            CheckCut(member.name, member.nameOffset, "language name");
            const std::string strLanguage = LibraryText(member.name);
            if (strLanguage == kBase) {
                Warning(rule::kFallbackProductId, member.nameOffset,
                        Quote(kBase) +
                            " is no fallback among the product ids: a language without an id "
                            "of its own has none");
            } else {
                CheckLanguageName(strLanguage, member.nameOffset, false);
            }
            const int iUsed = m_config.GetProductIdByLanguage(strLanguage);
            NoteRepeat(&firstByName, strLanguage, member.nameOffset,
                       "language " + Quote(strLanguage),
                       "the library uses product id " + std::to_string(iUsed));
            if (!member.value.isInt32) {
                Error(rule::kProductIdNotInt32, member.value.offset,
                      "the product id of " + Quote(strLanguage) +
                          " is not a 32-bit integer: the library ignores it (the language's "
                          "product id is " +
                          std::to_string(iUsed) + ")");
            } else if (member.value.int32 == 0) {
                Warning(rule::kProductIdZero, member.value.offset,
                        "product id 0 means none: SetLanguage refuses " + Quote(strLanguage) +
                            " and its composed addresses carry pid=0");
            }
        }
    }

    void CheckHomeForShow(const JsonNode& root) {
        const JsonMember* home = root.FindMember(format::kHomeForShow);
        const std::string strNone = "GetHomeForShow copies the empty text for every language";
        if (home == nullptr) {
            Error(rule::kHomeTextsMissing, root.offset,
                  "no " + Quote(format::kHomeForShow) + ": " + strNone);
            return;
        }
        if (!home->value.IsObject()) {
            Error(rule::kHomeTextsNotObject, home->value.offset,
                  Quote(format::kHomeForShow) + " is not an object: " + strNone);
            return;
        }
        std::map<std::string, std::size_t> firstByName;
        for (const JsonMember& member : home->value.members) {
            CheckCut(member.name, member.nameOffset, "language name");
            const std::string strLanguage = LibraryText(member.name);
            CheckLanguageName(strLanguage, member.nameOffset, true);
            CheckSelectable(strLanguage, member.nameOffset);
            const std::string strUsed = m_config.GetHomeForShowByLanguage(strLanguage);
            NoteRepeat(&firstByName, strLanguage, member.nameOffset,
                       "language " + Quote(strLanguage),
                       "the library uses the text " + Quote(strUsed));
            if (!member.value.IsString()) {
                Error(rule::kHomeTextNotString, member.value.offset,
                      "the text of " + Quote(strLanguage) +
                          " is not a string: the library ignores it (the "
                          "language gets " +
                          Quote(strUsed) + ")");
            } else {
                CheckCut(member.value.text, member.value.offset, "text");
            }
        }
    }

    void CheckCustoms(const JsonNode& root) {
        const JsonMember* customs = root.FindMember(format::kCustoms);
        if (customs == nullptr) {
            return;
        }
        if (!customs->value.IsArray()) {
            Error(rule::kCustomLinksNotArray, customs->value.offset,
                  Quote(format::kCustoms) +
                      " is not an array: the library reads no custom links, so they compose "
                      "with an empty parameter");
            return;
        }
        std::map<std::string, std::size_t> firstByKey;
        for (const JsonNode& entry : customs->value.elements) {
            std::string strKey;
            std::string strParameter;
            if (!ReadEntry(entry, format::kParameter, "custom link", &strKey, &strParameter)) {
                continue;
            }
            if (m_customKeys.insert(strKey).second) {
                m_keyLookalikes.Add(strKey);
            }
            NoteRepeat(
                &firstByKey, strKey, entry.offset, "custom link " + Quote(strKey),
                "the library uses the parameter " + Quote(m_config.GetCustomParameter(strKey)));
        }
    }

    void CheckAgent(const JsonNode& root) {
        const JsonMember* agent = root.FindMember(format::kAgent);
        if (agent == nullptr) {
            return;
        }
        if (!agent->value.IsObject()) {
            Error(rule::kOverridesNotObject, agent->value.offset,
                  Quote(format::kAgent) +
                      " is not an object: the library reads no address overrides");
            return;
        }
        std::map<std::string, std::size_t> firstByKey;
        for (const JsonMember& member : agent->value.members) {
            CheckCut(member.name, member.nameOffset, "language name");
            const std::string strLanguage = LibraryText(member.name);
            CheckLanguageName(strLanguage, member.nameOffset, true);
            CheckSelectable(strLanguage, member.nameOffset);
            if (!member.value.IsArray()) {
                Error(rule::kLanguageOverridesNotArray, member.value.offset,
                      "the overrides of " + Quote(strLanguage) +
                          " are not an array: the library skips them");
                continue;
            }
            const bool isBase = strLanguage == kBase;
            for (const JsonNode& entry : member.value.elements) {
                std::string strKey;
                std::string strAddress;
                if (!ReadEntry(entry, format::kAddress, "override", &strKey, &strAddress)) {
                    continue;
                }
                CheckAgentKey(strKey, entry);
                CheckOverride(strAddress, *entry.FindMember(format::kAddress));
                const std::string strStoredKey = format::OverrideKey(strLanguage, strKey);
                // A Base entry is what a language without an entry of its own gets.
                const std::string strLookupLanguage = isBase ? std::string() : strLanguage;
                NoteRepeat(&firstByKey, strStoredKey, entry.offset,
                           "override " + Quote(strStoredKey),
                           "the library keeps the override " +
                               Quote(m_config.GetAgentAddress(strLookupLanguage, strKey)));
            }
        }
    }

    // Reads the key and the second member of a custom link or an override as the library
    // does; reports an entry the library skips.
    bool ReadEntry(const JsonNode& entry, const std::string& valueName, const std::string& what,
                   std::string* key, std::string* value) {
        if (!entry.IsObject()) {
            Error(rule::kEntryNotObject, entry.offset,
                  "this " + what + " is not an object: the library skips it");
            return false;
        }
        bool bComplete = true;
        for (const std::string& name : {std::string(format::kKey), valueName}) {
            const JsonMember* member = entry.FindMember(name);
            if (member != nullptr && member->value.IsString()) {
                CheckCut(member->value.text, member->value.offset, Quote(name));
                *(name == format::kKey ? key : value) = LibraryText(member->value.text);
                continue;
            }
            bComplete = false;
            if (member != nullptr) {
                Error(rule::kEntryMemberNotString, member->value.offset,
                      Quote(name) + " of this " + what +
                          " is not a string: the library skips the entry");
                continue;
            }
            std::string strHint;
            for (const JsonMember& other : entry.members) {
                if (LooksLike(other.name, name)) {
                    strHint = " (" + Quote(other.name) + " is not " + Quote(name) +
                              ": member names are matched exactly)";
                }
            }
            Error(rule::kEntryMemberMissing, entry.offset,
                  "this " + what + " lacks " + Quote(name) + ": the library skips it" + strHint);
        }
        return bComplete;
    }

    void CheckAgentKey(const std::string& key, const JsonNode& entry) {
        const std::vector<std::string>& builtIn = BuiltInLinkKeys();
        if (std::find(builtIn.begin(), builtIn.end(), key) != builtIn.end() ||
            m_customKeys.count(key) != 0) {
            return;
        }
        std::string strMessage = "no built-in page and no custom link in " +
                                 Quote(format::kCustoms) + " has the key " + Quote(key) +
                                 ": this override serves only a host that asks for the custom "
                                 "link " +
                                 Quote(key);
        const std::string strLookalike = m_keyLookalikes.Find(key);
        if (!strLookalike.empty()) {
            strMessage +=
                " (keys are matched exactly: the library spells it " + Quote(strLookalike) + ")";
        }
        Warning(rule::kOverrideKeyUnknown, entry.FindMember(format::kKey)->value.offset,
                strMessage);
    }

    void CheckOverride(const std::string& address, const JsonMember& member) {
        if (address == kDisable) {
            return;
        }
        if (AsciiLower(address) == AsciiLower(kDisable)) {
            Error(rule::kSwitchOffMisspelled, member.value.offset,
                  "only " + Quote(kDisable) +
                      ", spelled exactly so, switches a page off: the library hands " +
                      Quote(address) + " to the shell as an address");
            return;
        }
        if (address.empty()) {
            Warning(rule::kOverrideEmpty, member.value.offset,
                    "an empty override: the library composes the address instead, and does not "
                    "fall back to a " +
                        Quote(kBase) + " override");
            return;
        }
        CheckAddress(address, member.value.offset, "this override, opened unchanged,");
    }

    // The shell opens whatever it is given: a path or a program name instead of a page.
    void CheckAddress(const std::string& address, std::size_t offset, const std::string& subject) {
        if (!IsWebAddress(address)) {
            if (HasScheme(address)) {
                Error(rule::kAddressNotWeb, offset,
                      subject +
                          " is not an http or https address: the shell would open a "
                          "local file or start a program instead of a page");
            } else if (AsciiLower(address.substr(0, 4)) == "www.") {
                Warning(rule::kAddressSchemeLessWww, offset,
                        subject +
                            " has no scheme: Windows first looks for a program or document of "
                            "that name (in the host's directory, the current directory, the "
                            "system directories and PATH) and opens or runs it if one exists, "
                            "and only otherwise opens the address as http://; the Linux opener "
                            "takes it for a file name and opens nothing; write https:// before "
                            "it");
            } else {
                Error(rule::kAddressSchemeLess, offset,
                      subject +
                          " has no scheme: Windows and Linux both take it for the name "
                          "of a file or program, which is opened or run if one exists, "
                          "and never open it as a web page; write https:// before it");
            }
            return;
        }
        if (Utf16Length(address) > kLongestAddress) {
            Warning(rule::kAddressTooLong, offset,
                    subject + " is " + std::to_string(Utf16Length(address)) +
                        " characters long: " + kLongAddressEffect);
        }
        // U+2028 reaches the shell as a line feed.
        const bool bControl = address.find("\xE2\x80\xA8") != std::string::npos ||
                              std::any_of(address.begin(), address.end(), [](char ch) {
                                  return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F;
                              });
        if (address.find_first_of(" \"") != std::string::npos || bControl) {
            Error(rule::kAddressUnsafeCharacters, offset,
                  subject +
                      " holds spaces, quotation marks or control characters, which the "
                      "library hands to the shell unescaped: the page may not open, or "
                      "another one may");
        }
    }

    void CheckLanguageName(const std::string& language, std::size_t offset, bool baseAllowed) {
        if (baseAllowed && language == kBase) {
            return;
        }
        const std::set<std::string>& known = KnownLanguageNames();
        if (known.count(language) != 0) {
            return;
        }
        std::string strMessage = "Windows reports the language name " + Quote(language) +
                                 " for no LCID: the library never uses these settings";
        const std::string strLower = AsciiLower(language);
        const auto suggestion = KnownNamesByLowerCase().find(strLower);
        const std::string strSuggestion =
            suggestion != KnownNamesByLowerCase().end() ? suggestion->second : std::string();
        if (baseAllowed && strLower == AsciiLower(kBase)) {
            strMessage += " (only " + Quote(kBase) + ", spelled so, is the fallback)";
        } else if (!strSuggestion.empty()) {
            strMessage +=
                " (names are matched exactly: Windows spells it " + Quote(strSuggestion) + ")";
        } else {
            strMessage += " (names are English, as `velmora languages` lists them)";
        }
        Warning(rule::kLanguageNameUnknown, offset, strMessage);
    }

    // Settings of a language that no host can select, because it has no product id.
    void CheckSelectable(const std::string& language, std::size_t offset) {
        if (!m_bSettingsStored || !m_bIdsPerLanguage || language == kBase ||
            KnownLanguageNames().count(language) == 0) {
            return;
        }
        // Asking the library copies the settings, so each language is asked once.
        auto known = m_refused.find(language);
        if (known == m_refused.end()) {
            const bool bRefused =
                FindSelection(m_config, language).way == LanguageSelection::Way::Refused;
            known = m_refused.emplace(language, bRefused).first;
        }
        if (known->second) {
            Warning(rule::kLanguageUnselectable, offset,
                    "SetLanguage refuses " + Quote(language) +
                        ", which has no product id: no host selects it, so the library "
                        "never uses these settings");
        }
    }

    // A text that "\u0000" cuts short.
    void CheckCut(const std::string& text, std::size_t offset, const std::string& what) {
        if (text.find('\0') != std::string::npos) {
            Warning(rule::kTextCut, offset,
                    "\\u0000 cuts this " + what + ": the library uses only " +
                        Quote(LibraryText(text)));
        }
    }

    void NoteRepeat(std::map<std::string, std::size_t>* firstOffsets, const std::string& name,
                    std::size_t offset, const std::string& what, const std::string& outcome) {
        const auto inserted = firstOffsets->emplace(name, offset);
        if (!inserted.second) {
            Warning(rule::kRepeatedEntry, inserted.first->second,
                    "repeated " + what + ", again at " + At(offset) + ": " + outcome);
            inserted.first->second = offset;
        }
    }

    std::string At(std::size_t offset) const {
        const TextPosition position = m_positions.Of(offset);
        return std::to_string(position.line) + ":" + std::to_string(position.column);
    }

    const std::string& m_text;
    const TextPositions& m_positions;
    const AgentConfig& m_config;  // the library's own reading (of the text after a byte-order mark)
    std::string m_markError;      // the library's parse error when the text has the mark
    bool m_bSettingsStored = false;  // the domain is a string, so the library stores the rest
    std::size_t m_domainOffset = 0;
    std::size_t m_domainLength = 0;  // in UTF-16 code units, as the shell counts
    bool m_bIdsPerLanguage = false;  // the product ids are an object
    std::set<std::string> m_customKeys;
    LookalikeIndex m_keyLookalikes;  // the built-in keys, then the custom keys in document order
    std::map<std::string, bool> m_refused;  // whether SetLanguage refuses a language
    std::vector<RawFinding> m_findings;
};

// Where the first separator splits a group of four Base64 characters; npos when none does.
std::size_t FindSplitGroup(const std::string& payload) {
    std::size_t nRun = 0;
    for (std::size_t i = 0; i < payload.size(); ++i) {
        if (std::string(kBase64Separators).find(payload[i]) == std::string::npos) {
            ++nRun;
        } else if (nRun % 4 != 0) {
            return i;
        } else {
            nRun = 0;
        }
    }
    return std::string::npos;
}

std::string WithoutSeparators(const std::string& payload) {
    std::string strJoined;
    for (const char ch : payload) {
        if (std::string(kBase64Separators).find(ch) == std::string::npos) {
            strJoined += ch;
        }
    }
    return strJoined;
}

// Findings about the payload itself, at the payload's position, from what the library's load
// made of it; true when it decrypted to settings.
bool CheckPayload(const LoadReport& report, std::size_t offset, std::vector<RawFinding>* findings) {
    auto error = [&](const char* id, std::string message) {
        findings->push_back({offset, Severity::Error, id, std::move(message)});
    };
    const std::string strNoSettings = " The library loads no settings.";
    const std::string& payload = report.payload;
    if (IsBlank(payload)) {
        error(rule::kPayloadEmpty, "the payload is empty." + strNoSettings);
        return false;
    }
    // Decoding with and without the separators tells whether one of them loses bytes.
    const std::string strJoined = WithoutSeparators(payload);
    const std::string strDecodedJoined = Base64DecodeText(strJoined);
    if (Base64DecodeText(payload) != strDecodedJoined) {
        error(rule::kBase64SplitGroup,
              "a line break or blank at payload character " +
                  std::to_string(FindSplitGroup(payload) + 1) +
                  " falls inside a group of four Base64 characters: the library's decoder silently "
                  "drops that group's bytes");
    } else if (Base64EncodeText(strDecodedJoined) != strJoined) {
        error(rule::kBase64Damaged,
              "damaged Base64 (a character outside the Base64 alphabet, or misplaced '=' "
              "padding): the library's decoder drops or changes bytes");
    }
    switch (report.stop) {
        case LoadStop::NotWholeBlocks:
            error(rule::kPayloadNotWholeBlocks,
                  "the payload does not decrypt: its " + std::to_string(report.cipherSize) +
                      " bytes are no whole number of 16-byte cipher blocks." + strNoSettings);
            return false;
        case LoadStop::BadPadding:
            error(rule::kPayloadWrongKey,
                  "the payload does not decrypt with this build's key and IV (its padding is "
                  "wrong, as with another key or a damaged payload)." +
                      strNoSettings);
            return false;
        default:
            break;
    }
    if (report.settings.empty()) {
        error(rule::kPayloadDecryptsEmpty,
              "the payload decrypts to an empty text." + strNoSettings);
        return false;
    }
    return true;
}

// config is the library's reading of settings. Behind a byte-order mark it reads nothing, so
// the rest is checked against its reading of the text without the mark: findings about an
// empty reading would contradict the file.
std::vector<Finding> CheckSettingsLoaded(const std::string& settings, const AgentConfig& config) {
    const TextPositions positions(settings);
    if (!StartsWithByteOrderMark(settings)) {
        return Locate(positions, SettingsChecker(settings, positions, config, "").Run());
    }
    AgentConfig marked = AgentConfig::Empty();
    const std::string strMarkError = marked.ReadSettingsWithReport(settings).parseError.message;
    AgentConfig unmarked = AgentConfig::Empty();
    unmarked.ReadSettingsWithReport(settings.substr(kByteOrderMarkSize));
    return Locate(positions, SettingsChecker(settings, positions, unmarked, strMarkError).Run());
}

// view is the outer document as the library's reader sees it, root its tree, cut where the
// reader stops in content; report and config what the library's load made of the file (of the file
// without its byte-order mark, which stops the library's parse before anything else can be told).
std::vector<Finding> CheckConfigFile(const std::string& content, const std::string& view,
                                     const JsonNode& root, const LoadReport& marked,
                                     const LoadReport& report, const AgentConfig& config) {
    const TextPositions positions(view);
    std::vector<RawFinding> raw;
    const format::ReaderCut& cut = marked.cut;
    if (StartsWithByteOrderMark(content)) {
        raw.push_back({0, Severity::Error, rule::kByteOrderMark,
                       ByteOrderMarkMessage("this file", marked.parseError.message)});
    }
    if (cut.cut && cut.byte == format::kCtrlZ && !IsBlank(content.substr(cut.offset + 1))) {
        raw.push_back({view.size(), Severity::Warning, rule::kCtrlZByte,
                       "a Ctrl-Z byte: the library stops reading the file here"});
    }
    const JsonMember* payload = root.FindMember(kPayload);
    if (payload == nullptr) {
        for (const JsonMember& member : root.members) {
            if (LooksLike(member.name, kPayload)) {
                raw.push_back({member.nameOffset, Severity::Error, rule::kPayloadNameLookalike,
                               "the library reads only the member " + Quote(kPayload) +
                                   ", spelled exactly so: it loads no settings"});
            }
        }
        return Locate(positions, std::move(raw));
    }
    for (const JsonMember& member : root.members) {
        if (member.name == kPayload && &member != payload) {
            const TextPosition first = positions.Of(payload->nameOffset);
            raw.push_back({member.nameOffset, Severity::Warning, rule::kRepeatedMember,
                           "repeated member " + Quote(kPayload) +
                               ": the library uses the first one, at " +
                               std::to_string(first.line) + ":" + std::to_string(first.column)});
        }
    }
    const JsonNode& value = payload->value;
    if (!value.IsString()) {
        raw.push_back({value.offset, Severity::Error, rule::kPayloadNotString,
                       Quote(kPayload) + " is not a string: the library loads no settings"});
        return Locate(positions, std::move(raw));
    }
    if (report.payloadCut) {
        raw.push_back({value.offset, Severity::Warning, rule::kPayloadCut,
                       "\\u0000 cuts the payload: the library decrypts only what precedes it"});
    }
    std::vector<Finding> inner;
    if (CheckPayload(report, value.offset, &raw)) {
        inner = CheckSettingsLoaded(report.settings, config);
    }
    std::vector<Finding> findings = Locate(positions, std::move(raw));
    const TextPosition at = positions.Of(value.offset);
    for (Finding& finding : inner) {
        findings.push_back({at.line, at.column, finding.severity, finding.rule,
                            "in the settings at " + std::to_string(finding.line) + ":" +
                                std::to_string(finding.column) + ": " + finding.message});
    }
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return findings;
}

}  // namespace

std::vector<Finding> CheckSettings(const std::string& settings) {
    AgentConfig config = AgentConfig::Empty();
    config.ReadSettings(settings);
    return CheckSettingsLoaded(settings, config);
}

CheckResult CheckFile(const std::string& content) {
    return CheckLoaded(content, LoadFile(content));
}

CheckResult CheckLoaded(const std::string& content, const LoadedFile& file) {
    if (file.kind == DocumentKind::ConfigFile) {
        // Behind a byte-order mark the library reads nothing; what it would read without the
        // mark is told too.
        const bool bMark = StartsWithByteOrderMark(content);
        AgentConfig unmarkedConfig = AgentConfig::Empty();
        const LoadReport unmarked =
            bMark ? unmarkedConfig.ReadConfigContentWithReport(content.substr(kByteOrderMarkSize))
                  : LoadReport();
        const LoadReport& report = bMark ? unmarked : file.report;
        const AgentConfig& config = bMark ? unmarkedConfig : file.config;
        const std::string strView =
            bMark ? content.substr(0, kByteOrderMarkSize) + report.outerText : report.outerText;
        const JsonParseResult parsed = ParseJson(strView, bMark ? kByteOrderMarkSize : 0);
        if (parsed.ok) {
            return {DocumentKind::ConfigFile,
                    CheckConfigFile(content, strView, parsed.root, file.report, report, config)};
        }
    }
    // A plain settings document is encrypted as it stands, so its bytes are checked unchanged.
    return {DocumentKind::Settings, CheckSettingsLoaded(content, file.config)};
}

bool HasErrors(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& finding) { return finding.severity == Severity::Error; });
}

std::string FormatFindings(const std::string& fileName, const std::vector<Finding>& findings) {
    std::string strReport;
    int nErrors = 0;
    int nWarnings = 0;
    for (const Finding& finding : findings) {
        const bool isError = finding.severity == Severity::Error;
        (isError ? nErrors : nWarnings) += 1;
        strReport += fileName + ":" + std::to_string(finding.line) + ":" +
                     std::to_string(finding.column) + ": " + (isError ? "error" : "warning") +
                     ": " + finding.message + "\n";
    }
    auto count = [](int n, const char* noun) {
        return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
    };
    strReport += fileName + ": " +
                 (findings.empty() ? std::string("no findings")
                                   : count(nErrors, "error") + ", " + count(nWarnings, "warning")) +
                 "\n";
    return strReport;
}

}  // namespace tool

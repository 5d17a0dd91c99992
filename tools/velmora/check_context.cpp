/*
 * Gives the checks of the settings' parts their common ground: it reads sections, entries and
 * language names as the library would, reports what the library skips or cuts, and looks up hints
 * for misspelled names. Text is tested for a cut first and compared only after LibraryText has
 * shortened it. One SettingsCheck carries the state the parts share, namely the facts, the custom
 * keys and the answers already found. Custom keys and facts gathered early therefore shape later
 * findings: a key not yet added is not recognised, and CheckSelectable stays silent until the
 * facts say that settings are stored with ids for each language.
 */
#include "check_context.h"

#include <string_view>

#include "lcidsearch.h"
#include "linknames.h"
#include "public/settingsformat.h"
#include "rules.h"

namespace tool {
namespace {

namespace format = settingsformat;
using format::kBase;

}  // namespace

std::string LibraryText(const std::string& text) {
    return format::TextAsRead(text);
}

// Gives a fix only when the names differ in letter case alone: for "Key", the member "key" is
// renamed, while "Keys" gets none, since it may be meant as another member. The quotation marks
// are part of the replaced bytes, so nameOffset has to be that of the opening one.
std::optional<Fix> LetterCaseFix(const JsonMember& member, const std::string& name) {
    if (member.name == name || AsciiLower(member.name) != AsciiLower(name)) {
        return std::nullopt;
    }
    return Fix{member.nameOffset, "\"" + member.name + "\"", "\"" + name + "\"",
               "renamed " + Quote(member.name) + " to " + Quote(name)};
}

SettingsCheck::SettingsCheck(const TextPositions& positions, const AgentConfig& config,
                             CheckFindings* findings)
    : m_positions(positions), m_config(config), m_findings(findings) {
    // Built-in keys enter the index at once; custom keys follow in KeyLookalike, when a lookalike
    // is first asked for.
    for (const std::string& key : BuiltInLinkKeys()) {
        m_keyLookalikes.Add(key);
    }
}

std::string SettingsCheck::At(std::size_t offset) const {
    const TextPosition position = m_positions.Of(offset);
    return std::to_string(position.line) + ":" + std::to_string(position.column);
}

// A key already known is ignored, so m_customKeyOrder holds each key once, in the order of
// arrival.
void SettingsCheck::AddCustomKey(const std::string& key) {
    if (IsCustomKey(key)) {
        return;
    }
    m_customKeys.Set(key, true);
    m_customKeyOrder.push_back(key);
    // A new key may be the lookalike of a text that was answered with none before, so the
    // remembered answers are dropped.
    if (!m_keyHints.Empty()) {
        m_keyHints = TextMap<TextSpan>();
    }
}

std::string SettingsCheck::KeyLookalike(const std::string& key) {
    std::string_view known;
    if (m_keyHints.FindText(key, &known)) {
        return std::string(known);
    }
    // m_indexedKeys counts the custom keys already in the index, so the loop takes up where it
    // stopped: with 3 indexed and 5 known, it adds those at 3 and 4.
    for (; m_indexedKeys < m_customKeyOrder.size(); ++m_indexedKeys) {
        m_keyLookalikes.Add(m_customKeyOrder[m_indexedKeys]);
    }
    std::string strLookalike = m_keyLookalikes.Find(key);
    // An empty answer is remembered too, so a key without a lookalike is not searched for again.
    m_keyHints.SetText(key, strLookalike);
    return strLookalike;
}

// Returns nullptr both for an absent section and for one of the wrong type, so callers have a
// single case to leave on. A null missingRule marks a section that may be absent without a
// finding.
const JsonNode* SettingsCheck::Section(const JsonNode& root, const SectionRules& rules) {
    const JsonMember* member = root.FindMember(rules.name);
    if (member == nullptr) {
        if (rules.missingRule != nullptr) {
            Report(rules.missingRule, root.offset, rules.missing);
        }
        return nullptr;
    }
    if (!(member->value.*rules.hasType)()) {
        Report(rules.mistypedRule, member->value.offset, rules.mistyped);
        return nullptr;
    }
    return &member->value;
}

// Only reports; the caller still has to pass the text through LibraryText. It needs the text as
// parsed, because after the cut there is no NUL left to find.
void SettingsCheck::CheckCut(const std::string& text, std::size_t offset, const std::string& what) {
    if (text.find('\0') != std::string::npos) {
        Report(rule::kTextCut, offset,
               "\\u0000 cuts this " + what + ": the library uses only " + Quote(LibraryText(text)));
    }
}

// The finding stands on the earlier entry and names the later one. With a name at offsets 10, 50
// and 90, the first finding is at 10 and points to 50, the second is at 50 and points to 90.
void SettingsCheck::NoteRepeat(NameOffsets* lastOffsets, const std::string& name,
                               std::size_t offset, const std::string& what,
                               const std::string& outcome) {
    const std::size_t* last = lastOffsets->Find(name);
    if (last != nullptr) {
        Report(rule::kRepeatedEntry, *last,
               "repeated " + what + ", again at " + At(offset) + ": " + outcome);
    }
    // Set comes last because it replaces the offset that the report above reads through last.
    lastOffsets->Set(name, offset);
}

void SettingsCheck::CheckLanguageName(const std::string& language, std::size_t offset,
                                      bool baseAllowed) {
    if (baseAllowed && language == kBase) {
        return;
    }
    if (KnownLanguageNames().count(language) != 0) {
        return;
    }
    std::string strMessage = "Windows reports the language name " + Quote(language) +
                             " for no LCID: the library never uses these settings";
    // A misspelled fallback is no language name, so it gets a hint of its own instead of a search
    // among the languages.
    if (baseAllowed && AsciiLower(language) == AsciiLower(kBase)) {
        strMessage += " (only " + Quote(kBase) + ", spelled so, is the fallback)";
    } else {
        strMessage += LanguageHint(language);
    }
    Report(rule::kLanguageNameUnknown, offset, strMessage);
}

std::string SettingsCheck::LanguageHint(const std::string& language) {
    std::string_view known;
    if (m_languageHints.FindText(language, &known)) {
        return std::string(known);
    }
    using From = LanguageSuggestion::From;
    const LanguageSuggestion suggestion = SuggestLanguageName(language);
    const std::string strName = Quote(suggestion.name);
    std::string strHint;
    switch (suggestion.from) {
        case From::LetterCase:
            strHint = " (names are matched exactly: Windows spells it " + strName + ")";
            break;
        case From::Lcid:
            strHint =
                " (the library matches language names, not LCIDs: this LCID's is " + strName + ")";
            break;
        case From::LocaleName:
            strHint =
                " (the library matches language names, not locale names: this locale's "
                "is " +
                strName + ")";
            break;
        case From::Spelling:
            strHint = " (did you mean " + strName + "?)";
            break;
        case From::None:
            strHint = " (names are English, as `velmora languages` lists them)";
            break;
    }
    m_languageHints.SetText(language, strHint);
    return strHint;
}

// Silent where a refusal would mean nothing: without stored settings, without ids for each
// language, for the fallback, and for unknown names, which CheckLanguageName reports.
void SettingsCheck::CheckSelectable(const std::string& language, std::size_t offset) {
    if (!m_facts.settingsStored || !m_facts.idsPerLanguage || language == kBase ||
        KnownLanguageNames().count(language) == 0) {
        return;
    }
    // Asking the library copies the settings, so each language is asked once.
    const bool* known = m_refused.Find(language);
    // Null means not asked yet; an accepted language is remembered as false. Only the question is
    // saved, so a refused language is still reported at each place that names it.
    const bool bRefused =
        known != nullptr ? *known
                         : FindSelection(m_config, language).way == LanguageSelection::Way::Refused;
    if (known == nullptr) {
        m_refused.Set(language, bRefused);
    }
    if (bRefused) {
        Report(rule::kLanguageUnselectable, offset,
               "SetLanguage refuses " + Quote(language) +
                   ", which has no product id: no host selects it, so the library never uses "
                   "these settings");
    }
}

// The name is returned even when a finding was made, so the caller goes on to check what stands
// under it.
std::string SettingsCheck::LanguageOfMember(const JsonMember& member) {
    CheckCut(member.name, member.nameOffset, "language name");
    std::string strLanguage = LibraryText(member.name);
    CheckLanguageName(strLanguage, member.nameOffset, true);
    CheckSelectable(strLanguage, member.nameOffset);
    return strLanguage;
}

// True only when both members are strings. On false, one of key and value may already be set, so
// callers must use neither. The loop does not stop at the first fault, so an entry lacking both
// members gets two findings.
bool SettingsCheck::ReadEntry(const JsonNode& entry, const std::string& valueName,
                              const std::string& what, std::string* key, std::string* value) {
    if (!entry.IsObject()) {
        Report(rule::kEntryNotObject, entry.offset,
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
            Report(
                rule::kEntryMemberNotString, member->value.offset,
                Quote(name) + " of this " + what + " is not a string: the library skips the entry");
            continue;
        }
        std::string strHint;
        std::optional<Fix> fix;
        for (const JsonMember& other : entry.members) {
            if (LooksLike(other.name, name)) {
                strHint = " (" + Quote(other.name) + " is not " + Quote(name) +
                          ": member names are matched exactly)";
                // Keeps the first fix found, since renaming two lookalikes would give the entry
                // the same member twice. A lookalike that differs in more than letter case yields
                // none and leaves room for a later one.
                fix = fix ? fix : LetterCaseFix(other, name);
            }
        }
        Report(rule::kEntryMemberMissing, entry.offset,
               "this " + what + " lacks " + Quote(name) + ": the library skips it" + strHint, fix);
    }
    return bComplete;
}

}  // namespace tool

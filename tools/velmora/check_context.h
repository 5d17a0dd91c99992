// What the checker's units share while they check one settings document: where its findings
// go, what the library stored from it, the facts that earlier sections learn for later ones,
// and the rules that several sections apply alike (language names, texts cut by \u0000,
// repeated entries, the members of custom links and overrides).
#ifndef VELMORA_TOOL_CHECK_CONTEXT_H
#define VELMORA_TOOL_CHECK_CONTEXT_H

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check_findings.h"
#include "jsondocument.h"
#include "public/agentconfig.h"
#include "public/textmap.h"
#include "textmatch.h"

namespace tool {

// A text as the library uses it: up to its first NUL.
std::string LibraryText(const std::string& text);

// The fix that renames a member whose name differs from name only in letter case, as its
// author plainly meant it; none for any other name, or one written with escapes.
std::optional<Fix> LetterCaseFix(const JsonMember& member, const std::string& name);

// How the library takes a section of the settings: by its name, of one type; what the checker
// reports when it is missing (no rule where the library misses nothing) or of another type.
struct SectionRules {
    const char* name;
    bool (JsonNode::*hasType)() const;
    const char* missingRule;
    std::string missing;
    const char* mistypedRule;
    std::string mistyped;
};

// What the sections learn for those the library reads after them.
struct SettingsFacts {
    bool settingsStored = false;  // the domain is a string, so the library stores the rest
    std::string domain;           // as the library uses it
    std::size_t domainOffset = 0;
    bool idsPerLanguage = false;  // the product ids are an object
};

// Where each name of a section was last seen, for the findings of repeated names. Hashed
// under the library's keyed hash: a section of many names costs each about the same, and no
// file can choose names that collide.
using NameOffsets = TextMap<std::size_t>;

class SettingsCheck {
public:
    // config holds what the library stored from the text whose positions are given.
    SettingsCheck(const TextPositions& positions, const AgentConfig& config,
                  CheckFindings* findings);

    const AgentConfig& Library() const { return m_config; }
    void Report(const char* rule, std::size_t offset, std::string message,
                std::optional<Fix> fix = std::nullopt) {
        m_findings->Add(rule, offset, std::move(message), std::move(fix));
    }
    bool Decided() const { return m_findings->Decided(); }
    // "LINE:COLUMN" of an offset, for messages that point elsewhere.
    std::string At(std::size_t offset) const;

    SettingsFacts& Facts() { return m_facts; }
    // The keys of the custom links, first seen first.
    const std::vector<std::string>& CustomKeys() const { return m_customKeyOrder; }
    bool IsCustomKey(const std::string& key) const { return m_customKeys.Find(key) != nullptr; }
    void AddCustomKey(const std::string& key);
    // The built-in or custom key that key looks like; empty when none. Found once per key
    // while the custom keys stay as they are.
    std::string KeyLookalike(const std::string& key);

    // The section's value when it has the type the library reads; null otherwise, after the
    // finding for a missing or mistyped section.
    const JsonNode* Section(const JsonNode& root, const SectionRules& rules);
    // A text that "\u0000" cuts short; what names it.
    void CheckCut(const std::string& text, std::size_t offset, const std::string& what);
    // A name seen again: the finding goes at the earlier place and names this one.
    void NoteRepeat(NameOffsets* lastOffsets, const std::string& name, std::size_t offset,
                    const std::string& what, const std::string& outcome);
    // A language name that Windows reports for no LCID; baseAllowed where the fallback counts.
    void CheckLanguageName(const std::string& language, std::size_t offset, bool baseAllowed);
    // Settings of a language that no host can select, because it has no product id.
    void CheckSelectable(const std::string& language, std::size_t offset);
    // The language that a member of HomeForShow or of the overrides names, as the library reads
    // it, after the rules on the name: cut by \u0000, unknown to Windows, selected by no host.
    std::string LanguageOfMember(const JsonMember& member);
    // Reads the key and the second member of a custom link or an override as the library
    // does; reports an entry the library skips, and returns false for it.
    bool ReadEntry(const JsonNode& entry, const std::string& valueName, const std::string& what,
                   std::string* key, std::string* value);

private:
    const TextPositions& m_positions;
    const AgentConfig& m_config;
    CheckFindings* m_findings;
    SettingsFacts m_facts;
    // The lookups below are hashed, as a file may hold many thousands of names.
    TextMap<bool> m_customKeys;
    std::vector<std::string> m_customKeyOrder;
    // The built-in keys, then the custom keys in document order: made at the first key that
    // wants a hint, as most settings have none.
    LookalikeIndex m_keyLookalikes;
    std::size_t m_indexedKeys = 0;  // of the custom keys, those in m_keyLookalikes
    TextMap<TextSpan> m_keyHints;
    // What an unknown language name was likely meant as, found once per name, so that the
    // check of a file stays linear in its size.
    std::string LanguageHint(const std::string& language);

    TextMap<bool> m_refused;  // whether SetLanguage refuses a language
    TextMap<TextSpan> m_languageHints;
};

}  // namespace tool

#endif  // VELMORA_TOOL_CHECK_CONTEXT_H

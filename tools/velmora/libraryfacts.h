// What the library itself reads, asked of the library: the keys of its built-in pages and
// the language names it can select.
#ifndef VELMORA_TOOL_LIBRARYFACTS_H
#define VELMORA_TOOL_LIBRARYFACTS_H

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "public/agentconfig.h"
#include "velmora/ILinkManager.h"

namespace tool {

// The configuration keys of the built-in kinds 0 to 8, in kind order.
const std::vector<std::string>& BuiltInLinkKeys();

// Every language name the library derives from an LCID.
const std::set<std::string>& KnownLanguageNames();

// How a host gets a language selected under some settings, asked of a link manager.
struct LanguageSelection {
    enum class Way {
        SetLanguage,  // SetLanguage(lcid) selects it
        Initial,      // SetLanguage refuses it, but it is the language until one succeeds
        Refused,      // SetLanguage(lcid) refuses it: it has no product id
        NoLcid,       // Windows names no LCID so
    };
    Way way;
    QNCommon::LinkLcid lcid;  // the primary regional LCID of the language where there is one
};
LanguageSelection FindSelection(const AgentConfig& config, const std::string& language);

// The text with A to Z in lower case; other bytes unchanged.
std::string AsciiLower(std::string text);

// True for an address that begins with http:// or https://, in any letter case.
bool IsWebAddress(const std::string& address);

// The names that differ from text in letter case only, or by a slip of one or two letters.
bool LooksLike(const std::string& text, const std::string& name);

// The name that text looks most like; empty when it looks like none.
std::string FindLookalike(const std::string& text, const std::vector<std::string>& names);

// FindLookalike over many names, each text compared only with the names that could look like
// it: two names within two edits share a text made by deleting at most two characters from
// each.
class LookalikeIndex {
public:
    // Names are taken in order, as FindLookalike takes them.
    void Add(const std::string& name);
    std::string Find(const std::string& text) const;

private:
    std::vector<std::string> m_names;
    std::unordered_map<std::string, std::vector<std::size_t>> m_byVariant;
    std::vector<std::size_t> m_unindexed;  // names too long for their variants to be kept
};

}  // namespace tool

#endif  // VELMORA_TOOL_LIBRARYFACTS_H

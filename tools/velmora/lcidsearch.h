// The language names of the LCID table, and how a host gets one of them selected.
#ifndef VELMORA_TOOL_LCIDSEARCH_H
#define VELMORA_TOOL_LCIDSEARCH_H

#include <set>
#include <string>

#include "public/agentconfig.h"
#include "velmora/ILinkManager.h"

namespace tool {

// Every language name the library derives from an LCID.
const std::set<std::string>& KnownLanguageNames();

// The language name that a text not among them was most likely meant as.
struct LanguageSuggestion {
    enum class From {
        None,        // nothing like it
        LetterCase,  // the same letters in another case: "english"
        Lcid,        // an LCID, in decimal or hexadecimal: "1033", "0x0407"
        LocaleName,  // a locale name such as "de-DE" or "en"
        Spelling,    // a slip of one or two letters: "Englsh"
    };
    From from;
    std::string name;  // empty for None
};
LanguageSuggestion SuggestLanguageName(const std::string& text);

// How a host gets a language selected under some settings, by the library's own rule.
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

}  // namespace tool

#endif  // VELMORA_TOOL_LCIDSEARCH_H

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

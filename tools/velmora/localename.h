// The locale name of an LCID, such as "de-DE", from the library's LCID table.
#ifndef VELMORA_TOOL_LOCALENAME_H
#define VELMORA_TOOL_LOCALENAME_H

#include <string>

#include "velmora/ILinkManager.h"

namespace tool {

// Empty for an LCID that Windows does not know, and for the invariant locale.
std::string LocaleNameOf(QNCommon::LinkLcid lcid);

}  // namespace tool

#endif  // VELMORA_TOOL_LOCALENAME_H

// The locale name of an LCID, such as "de-DE", where the platform knows it.
#ifndef VELMORA_TOOL_LOCALENAME_H
#define VELMORA_TOOL_LOCALENAME_H

#include <string>

#include "velmora/ILinkManager.h"

namespace tool {

// Empty where the platform does not know the locale name.
std::string LocaleNameOf(QNCommon::LinkLcid lcid);

}  // namespace tool

#endif  // VELMORA_TOOL_LOCALENAME_H

// The names of the link kinds, as the public header spells them.
#ifndef VELMORA_TOOL_LINKNAMES_H
#define VELMORA_TOOL_LINKNAMES_H

#include <string>
#include <vector>

#include "public/settingsformat.h"
#include "velmora/ILinkManager.h"

namespace tool {

using settingsformat::kBuiltInKindCount;

// "LinkProduct", "Product" (any letter case) or a number from 0 to 9, where 9 is LinkCustom;
// false for anything else.
bool ParseLinkKind(const std::string& text, QNCommon::tagQNProductLinkType* kind);

// The configuration keys of the built-in kinds 0 to 8, in kind order.
const std::vector<std::string>& BuiltInLinkKeys();

// The header's name of a kind from 0 to 9: "LinkProduct", "LinkCustom".
std::string LinkKindName(QNCommon::tagQNProductLinkType kind);

}  // namespace tool

#endif  // VELMORA_TOOL_LINKNAMES_H

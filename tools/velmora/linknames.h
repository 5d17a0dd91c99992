// The names of the link kinds, as the public header spells them.
#ifndef VELMORA_TOOL_LINKNAMES_H
#define VELMORA_TOOL_LINKNAMES_H

#include <string>

#include "velmora/ILinkManager.h"

namespace tool {

constexpr int kBuiltInKindCount = 9;

// "LinkProduct", "Product" (any letter case) or a number; false for anything else.
bool ParseLinkKind(const std::string& text, QNCommon::tagQNProductLinkType* kind);

// The header's name of a kind: "LinkProduct"; "LinkCustom" for every kind of 9 or more.
std::string LinkKindName(QNCommon::tagQNProductLinkType kind);

}  // namespace tool

#endif  // VELMORA_TOOL_LINKNAMES_H

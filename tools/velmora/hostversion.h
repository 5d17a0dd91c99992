// What a host executable lacks when the library finds no product version in it, said as it is
// on this platform.
#ifndef VELMORA_TOOL_HOSTVERSION_H
#define VELMORA_TOOL_HOSTVERSION_H

#include <string>

namespace tool {

// "has no version resource", or what else the library would have read the version from.
std::string MissingVersionReason(const std::string& hostPath);

}  // namespace tool

#endif  // VELMORA_TOOL_HOSTVERSION_H

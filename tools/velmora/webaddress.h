// What the shell opens as a web page.
#ifndef VELMORA_TOOL_WEBADDRESS_H
#define VELMORA_TOOL_WEBADDRESS_H

#include <string>

namespace tool {

// True for an address that begins with http:// or https://, in any letter case.
bool IsWebAddress(const std::string& address);

}  // namespace tool

#endif  // VELMORA_TOOL_WEBADDRESS_H

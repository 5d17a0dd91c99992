// A file given to the tool, read as the library reads it: a QNConfig.json whose payload the
// library decrypts, or a plain settings document.
#ifndef VELMORA_TOOL_SETTINGSSOURCE_H
#define VELMORA_TOOL_SETTINGSSOURCE_H

#include <string>

#include "check.h"
#include "public/agentconfig.h"

namespace tool {

struct SettingsSource {
    DocumentKind kind;
    AgentConfig config;    // the settings as the library holds them after its load
    std::string settings;  // the plain settings text; empty when a payload does not decrypt
};

// Tells a QNConfig.json (its root object has the payload member) from a plain settings
// document, and loads it with the library's own reader.
SettingsSource LoadSettingsSource(const std::string& content);

// The payload of a QNConfig.json as the library reads it; false when the outer document has
// none (not JSON, not an object, no string payload member).
bool FindPayload(const std::string& content, std::string* payload);

}  // namespace tool

#endif  // VELMORA_TOOL_SETTINGSSOURCE_H

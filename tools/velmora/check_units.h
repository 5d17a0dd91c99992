// The checker's units, each in a file of its own named for what it checks: the configuration
// file around the payload, the settings document, each section of the settings, and the
// addresses the shell is handed.
#ifndef VELMORA_TOOL_CHECK_UNITS_H
#define VELMORA_TOOL_CHECK_UNITS_H

#include <cstddef>
#include <string>

#include "check_context.h"
#include "check_findings.h"
#include "jsondocument.h"
#include "public/loadreport.h"

namespace tool {

// check_configfile.cpp: the file's bytes as the library's reader sees them and its payload.
// view is the outer document as the reader sees it, with its positions and root its tree;
// marked is the library's load of content, report its load of content without a byte-order
// mark (they are one without the mark). The payload's value when it decrypted to
// settings, which are checked on their own; null otherwise.
const JsonNode* CheckConfigFile(const std::string& content, const std::string& view,
                                const TextPositions& positions, const JsonNode& root,
                                const LoadReport& marked, const LoadReport& report,
                                CheckFindings* findings);

// check_settings.cpp: the settings document itself (its bytes, its syntax, its member names),
// then its sections. config is the library's reading of text; markError the library's parse
// error when text starts with a byte-order mark, which stops its reader at the first byte.
void CheckSettingsDocument(const std::string& text, const TextPositions& positions,
                           const AgentConfig& config, const std::string& markError,
                           CheckFindings* findings);

// One unit for each section of the settings, run in the library's order of reading them.
void CheckDomain(const JsonNode& root, SettingsCheck* check);       // check_domain.cpp
void CheckProductIds(const JsonNode& root, SettingsCheck* check);   // check_productids.cpp
void CheckHomeForShow(const JsonNode& root, SettingsCheck* check);  // check_homeforshow.cpp
void CheckCustoms(const JsonNode& root, SettingsCheck* check);      // check_customs.cpp
void CheckAgent(const JsonNode& root, SettingsCheck* check);        // check_agent.cpp

// check_address.cpp: what the shell makes of an address it is handed, as written (subject
// names it in a finding) and as composed from the settings.
void CheckAddress(const std::string& address, std::size_t offset, const std::string& subject,
                  SettingsCheck* check);
void CheckComposedLength(const JsonNode& root, SettingsCheck* check);

// check_settings.cpp, shared with the configuration file: whether a text is only white space,
// and the message of the finding for a byte-order mark before what names.
bool IsBlank(const std::string& text);
std::string ByteOrderMarkMessage(const std::string& what, const std::string& parseError);
// The fix that removes the byte-order mark at the start of a text.
Fix ByteOrderMarkFix();

}  // namespace tool

#endif  // VELMORA_TOOL_CHECK_UNITS_H

// A file given to the tool, loaded once by the library's own reader: a QNConfig.json whose
// payload the library decrypts, or a plain settings document.
#ifndef VELMORA_TOOL_LOADEDFILE_H
#define VELMORA_TOOL_LOADEDFILE_H

#include <string>

#include "public/agentconfig.h"
#include "public/loadreport.h"

namespace tool {

enum class DocumentKind {
    ConfigFile,  // an outer document with the payload member, or one spelled like it
    Settings,    // a plain settings document
};

struct LoadedFile {
    DocumentKind kind;
    AgentConfig config;  // what the library stores from these bytes
    LoadReport report;   // how the library's load of them went
};

// Loads the bytes as a configuration file; when the library finds no payload member and the
// root has none spelled like it (behind a byte-order mark too), as a plain settings document.
// Every command tells the two apart by this one rule.
LoadedFile LoadFile(const std::string& content);

bool StartsWithByteOrderMark(const std::string& text);
constexpr std::size_t kByteOrderMarkSize = 3;

}  // namespace tool

#endif  // VELMORA_TOOL_LOADEDFILE_H

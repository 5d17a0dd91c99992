// A file given to the tool, loaded once by the library's own reader: a QNConfig.json whose
// payload the library decrypts, or a plain settings document. The library's loads are called
// here alone.
#ifndef VELMORA_TOOL_LOADEDFILE_H
#define VELMORA_TOOL_LOADEDFILE_H

#include <optional>
#include <string>

#include "public/agentconfig.h"
#include "public/loadreport.h"

namespace tool {

enum class DocumentKind {
    ConfigFile,  // an outer document with the payload member, or one spelled like it
    Settings,    // a plain settings document
};

// What one load of a text by the library made of it.
struct Reading {
    AgentConfig config;  // what the library stores from the text
    LoadReport report;   // how its load went
};

struct LoadedFile {
    DocumentKind kind;
    AgentConfig config;  // what the library stores from these bytes
    LoadReport report;   // how the library's load of them went
    // Behind a byte-order mark, which stops the library's reader at the first byte: its load
    // of the bytes after the mark, as a document of the same kind, for the checker to tell
    // what the library would read without the mark. Empty without a mark.
    std::optional<Reading> unmarked;
};

// Loads the bytes as a configuration file; when the library finds no payload member and the
// root has none spelled like it (behind a byte-order mark: in the bytes after it), as a plain
// settings document. Every command tells the two apart by this one rule.
LoadedFile LoadFile(const std::string& content);

// The library's load of a configuration file's bytes, whatever they hold.
Reading LoadConfigText(const std::string& content);
// The library's load of a plain settings text: a decrypted payload or a settings document.
Reading LoadSettingsText(const std::string& text);

bool StartsWithByteOrderMark(const std::string& text);
constexpr std::size_t kByteOrderMarkSize = 3;

}  // namespace tool

#endif  // VELMORA_TOOL_LOADEDFILE_H

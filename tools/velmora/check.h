// The checker: every trap of a QNConfig.json or a plain settings document that would make the
// library switch pages off, fall back to other pages or load nothing, told as what the library
// will actually do.
#ifndef VELMORA_TOOL_CHECK_H
#define VELMORA_TOOL_CHECK_H

#include <string>
#include <vector>

#include "loadedfile.h"
#include "rules.h"

namespace tool {

struct Finding {
    int line;
    int column;
    Severity severity;
    const char* rule;  // an identifier from Rules()
    std::string message;
};

struct CheckResult {
    DocumentKind kind;
    std::vector<Finding> findings;  // in the order of their positions
};

// Checks the bytes of a file, which is a QNConfig.json when its root object has a member
// payload member (or one spelled like it) and a plain settings document otherwise.
CheckResult CheckFile(const std::string& content);
// The same for a file already loaded from content.
CheckResult CheckLoaded(const std::string& content, const LoadedFile& file);

// Checks a plain settings document: what encrypt writes and what a payload decrypts to.
std::vector<Finding> CheckSettings(const std::string& settings);

bool HasErrors(const std::vector<Finding>& findings);

// "FILE:LINE:COLUMN: error|warning: message" lines and a summary line.
std::string FormatFindings(const std::string& fileName, const std::vector<Finding>& findings);

}  // namespace tool

#endif  // VELMORA_TOOL_CHECK_H

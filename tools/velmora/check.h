// The checker: every trap of a QNConfig.json or a plain settings document that would make the
// library switch pages off, fall back to other pages or load nothing, told as what the library
// will actually do. Its rules live in the check_*.cpp units, one for each part of the file.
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
    Severity severity;  // its rule's, from Rules()
    const char* rule;   // an identifier from Rules()
    std::string message;
};

struct CheckResult {
    DocumentKind kind;
    std::vector<Finding> findings;  // in the order of their positions
};

// How far a check goes: to every finding, or to the first error, for a caller that asks only
// whether there is one.
enum class CheckDepth { Everything, FirstError };

// Checks the bytes of a file, which is a QNConfig.json when its root object has a member
// payload member (or one spelled like it) and a plain settings document otherwise.
CheckResult CheckFile(const std::string& content);
// The same for a file already loaded from content.
CheckResult CheckLoaded(const std::string& content, const LoadedFile& file,
                        CheckDepth depth = CheckDepth::Everything);

// Checks a plain settings document: what encrypt writes and what a payload decrypts to.
std::vector<Finding> CheckSettings(const std::string& settings);

bool HasErrors(const std::vector<Finding>& findings);
// Whether the check of a file loaded from content finds an error; it stops at the first.
bool HasErrors(const std::string& content, const LoadedFile& file);

}  // namespace tool

#endif  // VELMORA_TOOL_CHECK_H

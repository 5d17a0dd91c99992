// The checker: every trap of a QNConfig.json or a plain settings document that would make the
// library switch pages off, fall back to other pages or load nothing, told as what the library
// will actually do. Its rules live in the check_*.cpp units, one for each part of the file.
#ifndef VELMORA_TOOL_CHECK_H
#define VELMORA_TOOL_CHECK_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "jsondocument.h"
#include "loadedfile.h"
#include "rules.h"

namespace tool {

// The line a finding stands on, as the file holds it: for a finding inside an encrypted
// payload, the line of the decrypted settings. A long line is cut to a window around the
// finding, so that every excerpt stays short however long the line is.
struct SourceExcerpt {
    std::string text;        // the bytes of the line (or of its window), without its line end
    std::size_t caret = 0;   // where the finding starts in text
    bool cutBefore = false;  // the line goes on before text
    bool cutAfter = false;   // and after it
    bool inPayload = false;  // the line is one of the decrypted settings
};

// A mechanical mend of a finding, for check --fix: the bytes original, at offset of the checked
// text (of the decrypted settings, for a finding inside the payload), become replacement. It
// is applied only where those bytes still stand, so that a text spelled with escapes, which
// the checker saw decoded, is never mangled.
struct Fix {
    std::size_t offset;
    std::string original;
    std::string replacement;
    std::string description;  // what it does, such as "removed the byte-order mark"
};

struct Finding {
    int line;
    int column;
    Severity severity;  // its rule's, from Rules()
    const char* rule;   // an identifier from Rules()
    std::string message;
    SourceExcerpt source;
    std::optional<Fix> fix;  // for a slip that check --fix mends
};

// The excerpt of text around a byte offset of it.
SourceExcerpt ExcerptAt(const std::string& text, std::size_t offset);

// A finding of the settings inside a payload as the configuration file tells it: at the
// payload's position (at), its message and fix telling its place in the settings.
Finding AtPayload(Finding finding, TextPosition at);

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

// The rounds of check --fix that follow the mend of a comma before `}` or `]` in text (a
// plain settings document, or a configuration file whose own JSON has the slip): while the
// next syntax error of what the rounds leave is another such comma after a value, one finding
// for it, located as the check of that text locates it. Each is mended by its fix alone, in
// turn; what no round of these mends is left to the check.
std::vector<Finding> TrailingCommaRounds(const std::string& text);

bool HasErrors(const std::vector<Finding>& findings);
// Whether the check of a file loaded from content finds an error; it stops at the first.
bool HasErrors(const std::string& content, const LoadedFile& file);

}  // namespace tool

#endif  // VELMORA_TOOL_CHECK_H

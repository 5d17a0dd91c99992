// velmora check --fix: the mechanical slips that the checker attaches a fix to, mended in the
// text they stand in, over and over until none is left, since a mend can let the checker see
// further (a trailing comma hid everything after it).
#ifndef VELMORA_TOOL_FIXES_H
#define VELMORA_TOOL_FIXES_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "check.h"

namespace tool {

// Applies to text the fixes that stand where their original bytes do and overlap none before
// them, back to front so that each offset still holds; the findings applied, in text order.
std::vector<const Finding*> ApplyFixes(const std::vector<const Finding*>& findings,
                                       std::string* text);

struct FixedFile {
    std::string content;          // the file mended; unchanged when syntaxLeft
    std::vector<Finding> mended;  // each with its fix, located as its round of checking saw it
    bool syntaxLeft = false;      // a JSON syntax error no fix mends: the file stays as it is
};

// The file mended by every fix of the findings that wanted accepts. The settings inside a
// QNConfig.json's payload are decrypted, mended and encrypted again, as velmora edit writes
// them; they stay in memory.
FixedFile FixFile(const std::string& content, const std::function<bool(const Finding&)>& wanted);

}  // namespace tool

#endif  // VELMORA_TOOL_FIXES_H

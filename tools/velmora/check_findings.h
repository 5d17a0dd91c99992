// The findings of one checked text while the checker runs: each at a byte offset of the text,
// at its rule's severity; then told by line and column, in the order of their offsets.
#ifndef VELMORA_TOOL_CHECK_FINDINGS_H
#define VELMORA_TOOL_CHECK_FINDINGS_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "check.h"
#include "jsondocument.h"

namespace tool {

class CheckFindings {
public:
    // An errors-only check keeps the errors alone: its caller asks only whether there is one.
    explicit CheckFindings(CheckDepth depth) : m_depth(depth) {}

    // rule is an identifier from Rules(), whose entry gives the severity; fix mends the slip.
    void Add(const char* rule, std::size_t offset, std::string message,
             std::optional<Fix> fix = std::nullopt);
    // Whether nothing more can change the answer: an errors-only check has found an error.
    bool Decided() const { return m_depth == CheckDepth::FirstError && !m_pending.empty(); }
    // The findings so far, located in text (of which positions are), each with its excerpt,
    // in the order of their offsets; none are kept.
    std::vector<Finding> Locate(const std::string& text, const TextPositions& positions);

private:
    static constexpr std::size_t kNoFix = static_cast<std::size_t>(-1);
    // Few findings have a fix, so theirs are kept apart: a file of many findings then keeps
    // less than half the bytes for them.
    struct Pending {
        std::size_t offset;
        const char* rule;
        std::string message;
        std::size_t fix;  // its index in m_fixes, or kNoFix
    };

    CheckDepth m_depth;
    std::vector<Pending> m_pending;
    std::vector<Fix> m_fixes;
};

}  // namespace tool

#endif  // VELMORA_TOOL_CHECK_FINDINGS_H

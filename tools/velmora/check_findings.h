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
    struct Pending {
        std::size_t offset;
        const char* rule;
        std::string message;
        std::optional<Fix> fix;
    };

    CheckDepth m_depth;
    std::vector<Pending> m_pending;
};

}  // namespace tool

#endif  // VELMORA_TOOL_CHECK_FINDINGS_H

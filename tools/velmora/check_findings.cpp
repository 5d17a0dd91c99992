#include "check_findings.h"

#include <algorithm>
#include <utility>

#include "rules.h"

namespace tool {

void CheckFindings::Add(const char* rule, std::size_t offset, std::string message,
                        std::optional<Fix> fix) {
    if (m_depth == CheckDepth::FirstError && (Decided() || SeverityOf(rule) != Severity::Error)) {
        return;
    }
    // A message made by joining texts keeps up to twice its length; a report of many
    // findings keeps each one to the end.
    message.shrink_to_fit();
    m_pending.push_back({offset, rule, std::move(message), std::move(fix)});
}

std::vector<Finding> CheckFindings::Locate(const std::string& text,
                                           const TextPositions& positions) {
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const Pending& a, const Pending& b) { return a.offset < b.offset; });
    std::vector<Finding> findings;
    findings.reserve(m_pending.size());
    for (Pending& item : m_pending) {
        const TextPosition position = positions.Of(item.offset);
        findings.push_back({position.line, position.column, SeverityOf(item.rule), item.rule,
                            std::move(item.message), ExcerptAt(text, item.offset),
                            std::move(item.fix)});
    }
    m_pending.clear();
    return findings;
}

}  // namespace tool

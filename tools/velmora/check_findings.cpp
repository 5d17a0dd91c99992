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
    std::size_t nFix = kNoFix;
    if (fix) {
        nFix = m_fixes.size();
        m_fixes.push_back(std::move(*fix));
    }
    m_pending.push_back({offset, rule, std::move(message), nFix});
}

std::vector<Finding> CheckFindings::Locate(const std::string& text,
                                           const TextPositions& positions) {
    // In the order of their offsets, and of their adding at one offset: the order is sorted
    // by offset and index, so that no finding is moved but into its place.
    std::vector<std::pair<std::size_t, std::size_t>> order;
    order.reserve(m_pending.size());
    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        order.emplace_back(m_pending[i].offset, i);
    }
    std::sort(order.begin(), order.end());
    std::vector<Finding> findings;
    findings.reserve(m_pending.size());
    for (const auto& entry : order) {
        Pending& item = m_pending[entry.second];
        const TextPosition position = positions.Of(item.offset);
        std::optional<Fix> fix;
        if (item.fix != kNoFix) {
            fix = std::move(m_fixes[item.fix]);
        }
        findings.push_back({position.line, position.column, SeverityOf(item.rule), item.rule,
                            std::move(item.message), ExcerptAt(text, item.offset), std::move(fix)});
    }
    m_pending.clear();
    m_fixes.clear();
    return findings;
}

}  // namespace tool

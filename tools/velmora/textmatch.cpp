#include "textmatch.h"

#include <algorithm>
#include <unordered_set>

namespace tool {
namespace {

// Edits (insertions, deletions, substitutions, swaps of neighbours) between two texts.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> distance(a.size() + 1,
                                                   std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        distance[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        distance[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t nCost = a[i - 1] == b[j - 1] ? 0 : 1;
            distance[i][j] = std::min(
                {distance[i - 1][j] + 1, distance[i][j - 1] + 1, distance[i - 1][j - 1] + nCost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                distance[i][j] = std::min(distance[i][j], distance[i - 2][j - 2] + 1);
            }
        }
    }
    return distance[a.size()][b.size()];
}

// Short names tolerate one slip, longer ones two.
std::size_t ToleranceFor(const std::string& name) {
    return name.size() >= 6 ? 2 : 1;
}

}  // namespace

std::string AsciiLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    });
    return text;
}

bool LooksLike(const std::string& text, const std::string& name) {
    if (text == name || text.empty()) {
        return false;
    }
    // No fewer edits than the difference in length: most names need no table of distances.
    const std::size_t nLonger = std::max(text.size(), name.size());
    if (nLonger - std::min(text.size(), name.size()) > ToleranceFor(name)) {
        return false;
    }
    return EditDistance(AsciiLower(text), AsciiLower(name)) <= ToleranceFor(name);
}

std::string FindLookalike(const std::string& text, const std::vector<std::string>& names) {
    std::string strClosest;
    std::size_t nClosest = 0;
    for (const std::string& name : names) {
        if (!LooksLike(text, name)) {
            continue;
        }
        const std::size_t nDistance = EditDistance(AsciiLower(text), AsciiLower(name));
        if (strClosest.empty() || nDistance < nClosest) {
            strClosest = name;
            nClosest = nDistance;
        }
    }
    return strClosest;
}

namespace {

// The variants of a name grow with the square of its length; longer names are compared
// directly.
constexpr std::size_t kMaxIndexedLength = 64;

// The text with up to two of its characters deleted, in every way.
std::unordered_set<std::string> DeletionVariants(const std::string& text) {
    std::unordered_set<std::string> variants{text};
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string strOnce = text;
        strOnce.erase(i, 1);
        for (std::size_t j = i; j < strOnce.size(); ++j) {
            std::string strTwice = strOnce;
            strTwice.erase(j, 1);
            variants.insert(std::move(strTwice));
        }
        variants.insert(std::move(strOnce));
    }
    return variants;
}

}  // namespace

void LookalikeIndex::Add(const std::string& name) {
    const std::size_t index = m_names.size();
    m_names.push_back(name);
    if (name.size() > kMaxIndexedLength) {
        m_unindexed.push_back(index);
        return;
    }
    for (const std::string& variant : DeletionVariants(AsciiLower(name))) {
        m_byVariant[variant].push_back(index);
    }
}

std::string LookalikeIndex::Find(const std::string& text) const {
    std::vector<std::size_t> candidates = m_unindexed;
    if (text.size() <= kMaxIndexedLength + 2) {
        for (const std::string& variant : DeletionVariants(AsciiLower(text))) {
            const auto found = m_byVariant.find(variant);
            if (found != m_byVariant.end()) {
                candidates.insert(candidates.end(), found->second.begin(), found->second.end());
            }
        }
    }
    // In the names' order, so that ties go to the first name, as in FindLookalike.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::vector<std::string> names;
    names.reserve(candidates.size());
    for (const std::size_t index : candidates) {
        names.push_back(m_names[index]);
    }
    return FindLookalike(text, names);
}

}  // namespace tool

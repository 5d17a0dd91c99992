#include "textmatch.h"

#include <algorithm>
#include <limits>

namespace tool {
namespace {

// No name tolerates more slips than this.
constexpr std::size_t kMostSlips = 2;

char LowerByte(char ch) {
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Short names tolerate one slip, longer ones two.
std::size_t ToleranceFor(const std::string& name) {
    return name.size() >= 6 ? 2 : 1;
}

// Edits (insertions, deletions, substitutions, swaps of neighbours) between two texts in any
// letter case when there are at most limit, else limit + 1. So few edits keep to the cells
// within limit of the diagonal, so each row of the table is that band alone.
std::size_t BoundedDistance(const std::string& a, const std::string& b, std::size_t limit) {
    const std::size_t nOver = limit + 1;
    const std::size_t nLonger = std::max(a.size(), b.size());
    if (limit > kMostSlips || nLonger - std::min(a.size(), b.size()) > limit) {
        return nOver;
    }
    constexpr std::size_t kBand = 2 * kMostSlips + 1;
    // row[k] is the distance between the first i bytes of a and the first i + k - limit of b.
    std::size_t older[kBand];
    std::size_t previous[kBand];
    std::size_t current[kBand];
    std::fill(older, older + kBand, nOver);
    std::fill(previous, previous + kBand, nOver);
    for (std::size_t k = limit; k <= 2 * limit && k - limit <= b.size(); ++k) {
        previous[k] = k - limit;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t k = 0; k <= 2 * limit; ++k) {
            if (i + k < limit || i + k - limit > b.size()) {
                current[k] = nOver;
                continue;
            }
            const std::size_t j = i + k - limit;
            if (j == 0) {
                current[k] = std::min(i, nOver);
                continue;
            }
            std::size_t nBest = previous[k] + (LowerByte(a[i - 1]) == LowerByte(b[j - 1]) ? 0 : 1);
            if (k + 1 <= 2 * limit) {
                nBest = std::min(nBest, previous[k + 1] + 1);
            }
            if (k > 0) {
                nBest = std::min(nBest, current[k - 1] + 1);
            }
            if (i > 1 && j > 1 && LowerByte(a[i - 1]) == LowerByte(b[j - 2]) &&
                LowerByte(a[i - 2]) == LowerByte(b[j - 1])) {
                nBest = std::min(nBest, older[k] + 1);
            }
            current[k] = std::min(nBest, nOver);
        }
        std::copy(previous, previous + kBand, older);
        std::copy(current, current + kBand, previous);
    }
    return previous[b.size() + limit - a.size()];
}

// The slips from text to name when name looks like it; none otherwise.
bool SlipsTo(const std::string& text, const std::string& name, std::size_t* slips) {
    if (text == name || text.empty()) {
        return false;
    }
    const std::size_t nTolerance = ToleranceFor(name);
    *slips = BoundedDistance(text, name, nTolerance);
    return *slips <= nTolerance;
}

}  // namespace

std::string AsciiLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), LowerByte);
    return text;
}

bool LooksLike(const std::string& text, const std::string& name) {
    std::size_t nSlips = 0;
    return SlipsTo(text, name, &nSlips);
}

std::string FindLookalike(const std::string& text, const std::vector<std::string>& names) {
    std::string strClosest;
    std::size_t nClosest = 0;
    for (const std::string& name : names) {
        std::size_t nDistance = 0;
        if (SlipsTo(text, name, &nDistance) && (strClosest.empty() || nDistance < nClosest)) {
            strClosest = name;
            nClosest = nDistance;
        }
    }
    return strClosest;
}

namespace {

// The variants of a name grow with the square of its length; longer names are compared
// directly with the texts of about their length.
constexpr std::size_t kMaxIndexedLength = 64;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
// A text is compared with at most this many of the names that share one of its variants, or,
// for a long text, of the names of one length near its own: a file can make any number of
// names share one, and every lookup would compare with them all. Names as people number them
// share far fewer: those of 37,400 custom links Forum000000, Forum000001 and so on, 632 at most.
constexpr std::size_t kMostPerBucket = 1024;

std::uint32_t FinishHash(std::uint64_t hash, std::size_t length) {
    // SplitMix64's finaliser: every bit of the polynomial hash and the length reaches the top.
    hash ^= static_cast<std::uint64_t>(length) * 0x9E3779B97F4A7C15ULL;
    hash = (hash ^ (hash >> 30)) * 0xBF58476D1CE4E5B9ULL;
    hash = (hash ^ (hash >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::uint32_t>((hash ^ (hash >> 31)) >> 32);
}

// Hashes of the text with one byte deleted, or none (near), and with two deleted (far, when
// wanted), each hashed from prefix hashes without the variant being built. A text with a
// byte repeated has some variants twice.
struct DeletionHashes {
    std::vector<std::uint32_t> near;
    std::vector<std::uint32_t> far;
};
DeletionHashes HashDeletions(const std::string& text, bool twice) {
    constexpr std::uint64_t kBase = 0x100000001B3ULL;
    const std::size_t n = text.size();
    std::vector<std::uint64_t> prefix(n + 1, 0);
    std::vector<std::uint64_t> power(n + 1, 1);
    for (std::size_t k = 0; k < n; ++k) {
        prefix[k + 1] = prefix[k] * kBase + static_cast<unsigned char>(text[k]) + 1;
        power[k + 1] = power[k] * kBase;
    }
    // The hash of text[from, to) with another hash before it.
    auto append = [&](std::uint64_t before, std::size_t from, std::size_t to) {
        return before * power[to - from] + (prefix[to] - prefix[from] * power[to - from]);
    };
    DeletionHashes hashes;
    hashes.near.push_back(FinishHash(prefix[n], n));
    for (std::size_t i = 0; i < n; ++i) {
        hashes.near.push_back(FinishHash(append(prefix[i], i + 1, n), n - 1));
        for (std::size_t j = i + 1; twice && j < n; ++j) {
            hashes.far.push_back(FinishHash(append(append(prefix[i], i + 1, j), j + 1, n), n - 2));
        }
    }
    return hashes;
}

// A variant's hashes once each, so that a spelling is filed once under each.
std::vector<std::uint32_t> Distinct(std::vector<std::uint32_t> hashes) {
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    return hashes;
}

}  // namespace

void LookalikeIndex::Add(const std::string& name) {
    const std::size_t order = m_names++;
    // No text looks like the empty name.
    if (name.empty()) {
        return;
    }
    const std::string strLower = AsciiLower(name);
    const auto found = m_byLower.find(strLower);
    if (found != m_byLower.end()) {
        Spelling& spelling = m_spellings[found->second];
        if (spelling.second.empty() && name != spelling.first) {
            spelling.second = name;
            spelling.secondOrder = order;
        }
        return;
    }
    const auto id = static_cast<std::uint32_t>(m_spellings.size());
    m_byLower.emplace(strLower, id);
    if (m_byLength.size() <= strLower.size()) {
        m_byLength.resize(strLower.size() + 1, 0);
    }
    ++m_byLength[strLower.size()];
    if (strLower.size() > kMaxIndexedLength) {
        m_unindexed[strLower.size()].push_back(id);
    } else {
        // A name tolerates two slips only from six bytes on.
        const DeletionHashes hashes = HashDeletions(strLower, ToleranceFor(strLower) > 1);
        for (const std::uint32_t hash : Distinct(hashes.near)) {
            m_near.Insert(hash, id);
        }
        for (const std::uint32_t hash : Distinct(hashes.far)) {
            m_far.Insert(hash, id);
        }
    }
    m_spellings.push_back({name, order, std::string(), 0});
}

std::size_t LookalikeIndex::VariantTable::SlotOf(std::uint32_t hash) const {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hash & mask;
    while (m_slots[at].last != kNone && m_slots[at].hash != hash) {
        at = (at + 1) & mask;
    }
    return at;
}

void LookalikeIndex::VariantTable::Insert(std::uint32_t hash, std::uint32_t spelling) {
    if ((m_used + 1) * 2 > m_slots.size()) {
        std::vector<Slot> slots(std::max<std::size_t>(64, m_slots.size() * 2), Slot{0, kNone});
        m_slots.swap(slots);
        for (const Slot& slot : slots) {
            if (slot.last != kNone) {
                m_slots[SlotOf(slot.hash)] = slot;
            }
        }
    }
    Slot& slot = m_slots[SlotOf(hash)];
    if (slot.last == kNone) {
        slot.hash = hash;
        ++m_used;
    }
    m_postings.push_back({spelling, slot.last});
    slot.last = static_cast<std::uint32_t>(m_postings.size() - 1);
}

void LookalikeIndex::VariantTable::Collect(const std::vector<std::uint32_t>& hashes,
                                           std::vector<std::uint32_t>* spellings) const {
    if (m_slots.empty()) {
        return;
    }
    for (const std::uint32_t hash : hashes) {
        std::uint32_t at = m_slots[SlotOf(hash)].last;
        for (std::size_t n = 0; at != kNone && n < kMostPerBucket; at = m_postings[at].next, ++n) {
            spellings->push_back(m_postings[at].spelling);
        }
    }
}

void LookalikeIndex::Consider(const std::string& text, std::vector<std::uint32_t>* spellings,
                              Closest* closest) const {
    std::sort(spellings->begin(), spellings->end());
    spellings->erase(std::unique(spellings->begin(), spellings->end()), spellings->end());
    for (const std::uint32_t id : *spellings) {
        const Spelling& spelling = m_spellings[id];
        const bool bFirstIsText = spelling.first == text;
        if (bFirstIsText && spelling.second.empty()) {
            continue;
        }
        const std::string& name = bFirstIsText ? spelling.second : spelling.first;
        const std::size_t order = bFirstIsText ? spelling.secondOrder : spelling.firstOrder;
        const std::size_t nTolerance = ToleranceFor(name);
        const std::size_t nSlips = BoundedDistance(text, name, nTolerance);
        ++m_comparisons;
        if (nSlips <= nTolerance && (closest->name == nullptr || nSlips < closest->slips ||
                                     (nSlips == closest->slips && order < closest->order))) {
            *closest = {&name, nSlips, order};
        }
    }
}

bool LookalikeIndex::HasLengthNear(std::size_t length, std::size_t slips) const {
    const std::size_t nShortest = length > slips ? length - slips : 0;
    for (std::size_t n = nShortest; n <= length + slips && n < m_byLength.size(); ++n) {
        if (m_byLength[n] > 0) {
            return true;
        }
    }
    return false;
}

std::string LookalikeIndex::Find(const std::string& text) const {
    if (text.empty()) {
        return std::string();
    }
    const std::string strLower = AsciiLower(text);
    Closest closest;
    // The same letters in another case: no name is closer.
    const auto sameLetters = m_byLower.find(strLower);
    if (sameLetters != m_byLower.end()) {
        std::vector<std::uint32_t> spellings{sameLetters->second};
        Consider(text, &spellings, &closest);
        if (closest.name != nullptr) {
            return *closest.name;
        }
    }
    if (!HasLengthNear(strLower.size(), kMostSlips)) {
        return std::string();
    }
    // One slip: the text and the name share a variant with at most one byte deleted from
    // each. Only when there is none can a name two slips away be the closest.
    std::vector<std::uint32_t> spellings;
    const std::size_t nShortest = strLower.size() > kMostSlips ? strLower.size() - kMostSlips : 0;
    for (std::size_t length = nShortest; length <= strLower.size() + kMostSlips; ++length) {
        const auto found = m_unindexed.find(length);
        if (found != m_unindexed.end()) {
            const std::vector<std::uint32_t>& ofLength = found->second;
            spellings.insert(spellings.end(), ofLength.begin(),
                             ofLength.begin() + static_cast<std::ptrdiff_t>(
                                                    std::min(ofLength.size(), kMostPerBucket)));
        }
    }
    if (strLower.size() > kMaxIndexedLength + kMostSlips) {
        Consider(text, &spellings, &closest);
        return closest.name != nullptr ? *closest.name : std::string();
    }
    const DeletionHashes hashes = HashDeletions(strLower, true);
    if (HasLengthNear(strLower.size(), 1)) {
        m_near.Collect(hashes.near, &spellings);
    }
    Consider(text, &spellings, &closest);
    if (closest.name != nullptr && closest.slips <= 1) {
        return *closest.name;
    }
    spellings.clear();
    m_near.Collect(hashes.far, &spellings);
    m_far.Collect(hashes.near, &spellings);
    m_far.Collect(hashes.far, &spellings);
    Consider(text, &spellings, &closest);
    return closest.name != nullptr ? *closest.name : std::string();
}

}  // namespace tool

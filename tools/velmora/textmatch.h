// Names that look alike: the same letters in another case, or a slip of one or two letters.
#ifndef VELMORA_TOOL_TEXTMATCH_H
#define VELMORA_TOOL_TEXTMATCH_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tool {

// The text with A to Z in lower case; other bytes unchanged.
std::string AsciiLower(std::string text);

// The names that differ from text in letter case only, or by a slip of one or two letters.
bool LooksLike(const std::string& text, const std::string& name);

// The name that text looks most like; empty when it looks like none.
std::string FindLookalike(const std::string& text, const std::vector<std::string>& names);

// FindLookalike over many names, each text compared only with the names that could look like
// it: two names within two edits share a text made by deleting at most two characters from
// each. Names that differ only in letter case are one entry, so a table of many spellings
// costs a text no more than one of them.
class LookalikeIndex {
public:
    // Names are taken in order, as FindLookalike takes them.
    void Add(const std::string& name);
    std::string Find(const std::string& text) const;
    // How many names the lookups so far have compared a text with: the work they did.
    std::size_t Comparisons() const { return m_comparisons; }

private:
    // The names of one lower-case spelling: the first, which the text looks most like unless it
    // is the text itself, and the first other one, which stands in for it then.
    struct Spelling {
        std::string first;
        std::size_t firstOrder;
        std::string second;  // empty when there is none
        std::size_t secondOrder;
    };
    // Hashes of deletion variants, each with the spellings it comes from: the hashes
    // open-addressed, each once, so that a variant many spellings share is no long run.
    class VariantTable {
    public:
        void Insert(std::uint32_t hash, std::uint32_t spelling);
        void Collect(const std::vector<std::uint32_t>& hashes,
                     std::vector<std::uint32_t>* spellings) const;

    private:
        struct Slot {
            std::uint32_t hash;
            std::uint32_t last;  // the posting added last; kNone for a free slot
        };
        struct Posting {
            std::uint32_t spelling;
            std::uint32_t next;  // the posting of the same hash added before; kNone for none
        };
        std::size_t SlotOf(std::uint32_t hash) const;

        std::vector<Slot> m_slots;  // at most half of them used
        std::size_t m_used = 0;
        std::vector<Posting> m_postings;
    };
    // The closest so far: fewest slips, then first added.
    struct Closest {
        const std::string* name = nullptr;
        std::size_t slips = 0;
        std::size_t order = 0;
    };
    void Consider(const std::string& text, std::vector<std::uint32_t>* spellings,
                  Closest* closest) const;
    // Whether a spelling is within slips bytes of this length.
    bool HasLengthNear(std::size_t length, std::size_t slips) const;

    std::size_t m_names = 0;  // names added, in order
    std::vector<Spelling> m_spellings;
    std::unordered_map<std::string, std::uint32_t> m_byLower;
    VariantTable m_near;  // each spelling, and it with one byte deleted
    VariantTable m_far;   // a spelling of six bytes or more with two deleted
    // Spellings too long for their variants to be kept, by length.
    std::unordered_map<std::size_t, std::vector<std::uint32_t>> m_unindexed;
    // How many spellings there are of each length, so that a text of a length no name comes
    // near costs no look-up.
    std::vector<std::size_t> m_byLength;
    mutable std::size_t m_comparisons = 0;
};

}  // namespace tool

#endif  // VELMORA_TOOL_TEXTMATCH_H

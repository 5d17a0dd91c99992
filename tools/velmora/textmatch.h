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

private:
    // The names of one lower-case spelling: the first, which the text looks most like unless it
    // is the text itself, and the first other one, which stands in for it then.
    struct Spelling {
        std::string first;
        std::size_t firstOrder;
        std::string second;  // empty when there is none
        std::size_t secondOrder;
    };
    // A hash of one deletion variant of a spelling, in an open-addressed table.
    struct Slot {
        std::uint32_t hash;
        std::uint32_t spelling;  // kEmptySlot for a free slot
    };

    void Insert(std::uint32_t hash, std::uint32_t spelling);
    void Candidates(const std::string& lower, std::vector<std::uint32_t>* spellings) const;

    std::size_t m_names = 0;  // names added, in order
    std::vector<Spelling> m_spellings;
    std::unordered_map<std::string, std::uint32_t> m_byLower;
    std::vector<Slot> m_slots;  // at most half of them used
    std::size_t m_used = 0;
    // Spellings too long for their variants to be kept, by length.
    std::unordered_map<std::size_t, std::vector<std::uint32_t>> m_unindexed;
};

}  // namespace tool

#endif  // VELMORA_TOOL_TEXTMATCH_H

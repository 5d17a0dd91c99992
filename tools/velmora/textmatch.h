// Names that look alike: the same letters in another case, or a slip of one or two letters.
#ifndef VELMORA_TOOL_TEXTMATCH_H
#define VELMORA_TOOL_TEXTMATCH_H

#include <cstddef>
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
// each.
class LookalikeIndex {
public:
    // Names are taken in order, as FindLookalike takes them.
    void Add(const std::string& name);
    std::string Find(const std::string& text) const;

private:
    std::vector<std::string> m_names;
    std::unordered_map<std::string, std::vector<std::size_t>> m_byVariant;
    std::vector<std::size_t> m_unindexed;  // names too long for their variants to be kept
};

}  // namespace tool

#endif  // VELMORA_TOOL_TEXTMATCH_H

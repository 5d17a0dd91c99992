// A map from texts to values for the stored settings: every key and text in one buffer, every
// entry in one array, found by hash, so that a load that reserves room first makes three
// allocations per map, however many entries it stores. Keys compare byte for byte over their whole
// length. Storing a key again gives it the new value in its place, as assigning through a
// std::map's operator[] does.
//
// The keys come from a file anybody may have placed beside the host. An unkeyed hash lets such a
// file choose keys that all collide and turn every store into a walk of the whole table; hashed
// under a key drawn at random once per process, no file can aim at it.
#ifndef VELMORA_PUBLIC_TEXTMAP_H
#define VELMORA_PUBLIC_TEXTMAP_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "crypto/siphash.h"

// The process's hash key for every TextMap: random, and the same for the process's lifetime.
const unsigned char* TextMapHashKey();

// Where a text lies in a map's buffer: the value of a map of texts.
struct TextSpan {
    std::size_t offset;
    std::size_t length;
};

template <typename Value>
class TextMap {
public:
    // Room for entryCount more entries whose keys and texts come to textBytes bytes, so that
    // storing them allocates and moves nothing.
    void ReserveFor(std::size_t entryCount, std::size_t textBytes);

    void Set(std::string_view key, const Value& value);
    // The value stored under key; null when there is none.
    const Value* Find(std::string_view key) const;

    // A map of texts: stores a copy of text under key; the text stored under key.
    void SetText(std::string_view key, std::string_view text) { Set(key, Keep(text)); }
    bool FindText(std::string_view key, std::string_view* text) const;
    std::string_view View(TextSpan span) const {
        return std::string_view(m_texts.data() + span.offset, span.length);
    }

    std::size_t Size() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }
    // Calls visit(key, value) for every entry, in the order the keys were first stored.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (const Entry& entry : m_entries) {
            visit(View(entry.key), entry.value);
        }
    }

private:
    struct Entry {
        TextSpan key;
        std::uint64_t hash;
        Value value;
    };
    // An entry's place in the table: its index + 1, or kNoEntry; and the upper half of its
    // hash, so that a probe passes the slots of other keys without reading their entries. 32
    // bits count more entries than memory holds: their array alone would take over 100 GiB.
    struct Slot {
        std::uint32_t entry;
        std::uint32_t tag;
    };
    static constexpr std::uint32_t kNoEntry = 0;
    static constexpr std::size_t kMinSlots = 16;

    static std::uint64_t HashOf(std::string_view key) {
        return crypto::SipHash24(TextMapHashKey(), key.data(), key.size());
    }
    static std::uint32_t TagOf(std::uint64_t hash) {
        return static_cast<std::uint32_t>(hash >> 32);
    }
    TextSpan Keep(std::string_view text);
    bool Holds(Slot slot, std::string_view key, std::uint64_t hash) const;
    // The slot of key: the one that holds its entry, or the free one where it would go.
    std::size_t SlotOf(std::string_view key, std::uint64_t hash) const;
    void Rehash(std::size_t slotCount);

    std::vector<char> m_texts;
    std::vector<Entry> m_entries;
    // A power of two in number, at most half of them taken.
    std::vector<Slot> m_slots;
};

template <typename Value>
void TextMap<Value>::ReserveFor(std::size_t entryCount, std::size_t textBytes) {
    const std::size_t nEntries = m_entries.size() + entryCount;
    m_entries.reserve(nEntries);
    m_texts.reserve(m_texts.size() + textBytes);
    std::size_t nSlots = m_slots.empty() ? kMinSlots : m_slots.size();
    while (nSlots / 2 < nEntries) {
        nSlots *= 2;
    }
    if (nSlots != m_slots.size()) {
        Rehash(nSlots);
    }
}

template <typename Value>
void TextMap<Value>::Set(std::string_view key, const Value& value) {
    if (m_slots.empty()) {
        Rehash(kMinSlots);
    }
    const std::uint64_t hash = HashOf(key);
    std::size_t slot = SlotOf(key, hash);
    if (m_slots[slot].entry != kNoEntry) {
        m_entries[m_slots[slot].entry - 1].value = value;
        return;
    }
    if ((m_entries.size() + 1) * 2 > m_slots.size()) {
        Rehash(m_slots.size() * 2);
        slot = SlotOf(key, hash);
    }
    m_entries.push_back({Keep(key), hash, value});
    m_slots[slot] = {static_cast<std::uint32_t>(m_entries.size()), TagOf(hash)};
}

template <typename Value>
const Value* TextMap<Value>::Find(std::string_view key) const {
    if (m_slots.empty()) {
        return nullptr;
    }
    const std::size_t slot = SlotOf(key, HashOf(key));
    return m_slots[slot].entry != kNoEntry ? &m_entries[m_slots[slot].entry - 1].value : nullptr;
}

template <typename Value>
bool TextMap<Value>::FindText(std::string_view key, std::string_view* text) const {
    const TextSpan* pSpan = Find(key);
    if (pSpan == nullptr) {
        return false;
    }
    *text = View(*pSpan);
    return true;
}

template <typename Value>
TextSpan TextMap<Value>::Keep(std::string_view text) {
    const TextSpan span = {m_texts.size(), text.size()};
    m_texts.insert(m_texts.end(), text.begin(), text.end());
    return span;
}

template <typename Value>
bool TextMap<Value>::Holds(Slot slot, std::string_view key, std::uint64_t hash) const {
    if (slot.tag != TagOf(hash)) {
        return false;
    }
    const Entry& entry = m_entries[slot.entry - 1];
    return entry.hash == hash && entry.key.length == key.size() &&
           (key.empty() ||
            std::memcmp(m_texts.data() + entry.key.offset, key.data(), key.size()) == 0);
}

template <typename Value>
std::size_t TextMap<Value>::SlotOf(std::string_view key, std::uint64_t hash) const {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = static_cast<std::size_t>(hash) & mask;
    while (m_slots[slot].entry != kNoEntry && !Holds(m_slots[slot], key, hash)) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

template <typename Value>
void TextMap<Value>::Rehash(std::size_t slotCount) {
    m_slots.assign(slotCount, Slot{kNoEntry, 0});
    const std::size_t mask = slotCount - 1;
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        const std::uint64_t hash = m_entries[index].hash;
        std::size_t slot = static_cast<std::size_t>(hash) & mask;
        while (m_slots[slot].entry != kNoEntry) {
            slot = (slot + 1) & mask;
        }
        m_slots[slot] = {static_cast<std::uint32_t>(index + 1), TagOf(hash)};
    }
}

#endif  // VELMORA_PUBLIC_TEXTMAP_H

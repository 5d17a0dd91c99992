// The simdjson peer's containers: flat open-addressing maps from texts to values, every key and
// text in one buffer and every entry in one array, hashed with SipHash-2-4 under a key drawn at
// random once per process, so that no file can choose keys that collide. Storing a key again
// gives it the new value in its place.
#pragma once

#include <sys/random.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace flatmap {

std::uint64_t SipHash24(const unsigned char key[16], const void* data, std::size_t length);

// The process's hash key: sixteen bytes from getrandom, drawn at the first use.
const unsigned char* ProcessHashKey();

// Where a text lies in a map's buffer.
struct TextRef {
    std::uint32_t offset;
    std::uint32_t length;
};

template <typename Value>
class FlatTextMap {
public:
    // Room for entryCount entries and textBytes bytes of keys and texts, so that storing up to
    // them moves nothing.
    void Reserve(std::size_t entryCount, std::size_t textBytes) {
        m_entries.reserve(entryCount);
        m_texts.reserve(textBytes);
        std::size_t nSlots = kMinSlots;
        while (nSlots / 2 < entryCount) {
            nSlots *= 2;
        }
        if (nSlots > m_slots.size()) {
            Rehash(nSlots);
        }
    }

    void Set(std::string_view key, const Value& value) {
        if (m_slots.empty()) {
            Rehash(kMinSlots);
        }
        const std::uint64_t hash = SipHash24(ProcessHashKey(), key.data(), key.size());
        std::size_t slot = SlotOf(key, hash);
        if (m_slots[slot] != kNoEntry) {
            m_entries[m_slots[slot] - 1].value = value;
            return;
        }
        if ((m_entries.size() + 1) * 2 > m_slots.size()) {
            Rehash(m_slots.size() * 2);
            slot = SlotOf(key, hash);
        }
        m_entries.push_back({Keep(key), hash, value});
        m_slots[slot] = static_cast<std::uint32_t>(m_entries.size());
    }

    // A copy of text in the buffer, to be stored as a value.
    TextRef Keep(std::string_view text) {
        const TextRef ref = {static_cast<std::uint32_t>(m_texts.size()),
                             static_cast<std::uint32_t>(text.size())};
        m_texts.append(text.data(), text.size());
        return ref;
    }
    std::string_view View(TextRef ref) const {
        return std::string_view(m_texts.data() + ref.offset, ref.length);
    }

    // Calls visit(key, value) for every entry, in the order the keys were first stored.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (const Entry& entry : m_entries) {
            visit(View(entry.key), entry.value);
        }
    }

private:
    struct Entry {
        TextRef key;
        std::uint64_t hash;
        Value value;
    };
    static constexpr std::uint32_t kNoEntry = 0;
    static constexpr std::size_t kMinSlots = 16;

    std::size_t SlotOf(std::string_view key, std::uint64_t hash) const {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t index = m_slots[slot];
            if (index == kNoEntry) {
                return slot;
            }
            const Entry& entry = m_entries[index - 1];
            if (entry.hash == hash && entry.key.length == key.size() &&
                std::memcmp(m_texts.data() + entry.key.offset, key.data(), key.size()) == 0) {
                return slot;
            }
        }
    }

    void Rehash(std::size_t slotCount) {
        m_slots.assign(slotCount, kNoEntry);
        const std::size_t mask = slotCount - 1;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            std::size_t slot = m_entries[i].hash & mask;
            while (m_slots[slot] != kNoEntry) {
                slot = (slot + 1) & mask;
            }
            m_slots[slot] = static_cast<std::uint32_t>(i + 1);
        }
    }

    std::string m_texts;
    std::vector<Entry> m_entries;
    // Entry index + 1, or kNoEntry; a power of two in number, at most half of them taken.
    std::vector<std::uint32_t> m_slots;
};

}  // namespace flatmap

// The bytes of a file or buffer as the format readers see them: read on demand, so that a
// reader costs what it reads, not what the file holds.
#ifndef VELMORA_PLATFORM_BYTESOURCE_H
#define VELMORA_PLATFORM_BYTESOURCE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Copies [offset, offset + length) into out; false when the range does not lie inside the
    // source or cannot be read.
    virtual bool Read(std::uint64_t offset, void* out, std::size_t length) = 0;
};

// Bytes already in memory.
class MemoryBytes : public ByteSource {
public:
    MemoryBytes(const std::uint8_t* data, std::size_t size)
        : m_data(data), m_size(data != nullptr ? size : 0) {}

    std::uint64_t Size() const override { return m_size; }

    bool Read(std::uint64_t offset, void* out, std::size_t length) override {
        if (offset > m_size || length > m_size - offset) {
            return false;
        }
        if (length > 0) {
            std::memcpy(out, m_data + offset, length);
        }
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

}  // namespace platform

#endif  // VELMORA_PLATFORM_BYTESOURCE_H

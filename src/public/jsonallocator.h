// The base allocator of every JSON document, reader and writer of the library and the tool.
// RapidJSON's own takes memory from malloc and writes through the null pointer it returns when
// memory runs out; this one throws std::bad_alloc instead, which the library's firewall turns
// into "no configuration".
#ifndef VELMORA_PUBLIC_JSONALLOCATOR_H
#define VELMORA_PUBLIC_JSONALLOCATOR_H

#include <cstddef>
#include <cstring>
#include <new>

#include "rapidjson/fwd.h"

// RapidJSON's Allocator concept, through the global operator new.
class ThrowingAllocator {
public:
    static const bool kNeedFree = true;

    void* Malloc(std::size_t size) { return size != 0 ? ::operator new(size) : nullptr; }
    void* Realloc(void* originalPtr, std::size_t originalSize, std::size_t newSize) {
        if (newSize == 0) {
            Free(originalPtr);
            return nullptr;
        }
        void* pNew = ::operator new(newSize);
        if (originalPtr != nullptr) {
            std::memcpy(pNew, originalPtr, originalSize < newSize ? originalSize : newSize);
            Free(originalPtr);
        }
        return pNew;
    }
    static void Free(void* ptr) noexcept { ::operator delete(ptr); }

    bool operator==(const ThrowingAllocator&) const noexcept { return true; }
    bool operator!=(const ThrowingAllocator&) const noexcept { return false; }
};

using JsonPoolAllocator = rapidjson::MemoryPoolAllocator<ThrowingAllocator>;
using JsonDocument =
    rapidjson::GenericDocument<rapidjson::UTF8<char>, JsonPoolAllocator, ThrowingAllocator>;
using JsonValue = rapidjson::GenericValue<rapidjson::UTF8<char>, JsonPoolAllocator>;
using JsonReader =
    rapidjson::GenericReader<rapidjson::UTF8<char>, rapidjson::UTF8<char>, ThrowingAllocator>;
using JsonStringBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<char>, ThrowingAllocator>;

#endif  // VELMORA_PUBLIC_JSONALLOCATOR_H

// The per-process key of the stored settings' hash.
#include "public/textmap.h"

#include <chrono>
#include <cstdint>
#include <cstring>

#include "platform/systemrandom.h"

namespace {

struct HashKey {
    unsigned char bytes[16];
};

// Sixteen bytes from the system's random source. Should that fail, the clock's nanoseconds and
// where the process was loaded still differ from run to run, which no file written beforehand
// can know.
HashKey DrawHashKey() noexcept {
    HashKey key = {};
    if (platform::DrawSystemRandom(key.bytes, sizeof key.bytes)) {
        return key;
    }
    const std::uint64_t clock = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    const std::uint64_t place =
        reinterpret_cast<std::uintptr_t>(&key) ^ reinterpret_cast<std::uintptr_t>(&DrawHashKey);
    std::memcpy(key.bytes, &clock, 8);
    std::memcpy(key.bytes + 8, &place, 8);
    return key;
}

}  // namespace

const unsigned char* TextMapHashKey() {
    static const HashKey s_key = DrawHashKey();
    return s_key.bytes;
}

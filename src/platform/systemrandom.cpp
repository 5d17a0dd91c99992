#include "platform/systemrandom.h"

#include <cstring>

#if defined(_WIN32)
#include <algorithm>
#include <random>
#else
#include <sys/random.h>

#include <cerrno>
#endif

namespace platform {

#if defined(_WIN32)
// The C++ library's source draws from the C run-time's rand_s, the system's generator.
bool DrawSystemRandom(unsigned char* bytes, std::size_t size) noexcept {
    try {
        std::random_device source;
        for (std::size_t offset = 0; offset < size; offset += sizeof(unsigned)) {
            const unsigned word = source();
            std::memcpy(bytes + offset, &word, std::min(sizeof word, size - offset));
        }
        return true;
    } catch (...) {
        return false;
    }
}
#else
// getrandom asks the kernel directly: std::random_device's default source would first ask the
// processor (CPUID, then RDSEED), which costs tens of microseconds in a virtual machine.
bool DrawSystemRandom(unsigned char* bytes, std::size_t size) noexcept {
    std::size_t nDrawn = 0;
    while (nDrawn < size) {
        const ssize_t nChunk = getrandom(bytes + nDrawn, size - nDrawn, GRND_NONBLOCK);
        if (nChunk < 0 && errno == EINTR) {
            continue;
        }
        if (nChunk <= 0) {
            return false;
        }
        nDrawn += static_cast<std::size_t>(nChunk);
    }
    return true;
}
#endif

}  // namespace platform

// Bytes from the operating system's random source, drawn without blocking.
#ifndef VELMORA_PLATFORM_SYSTEMRANDOM_H
#define VELMORA_PLATFORM_SYSTEMRANDOM_H

#include <cstddef>

namespace platform {

// Fills size bytes; false when the system's source cannot give them now (none built in, or not
// yet seeded early in the system's start), in which case the bytes are not to be used.
bool DrawSystemRandom(unsigned char* bytes, std::size_t size) noexcept;

}  // namespace platform

#endif  // VELMORA_PLATFORM_SYSTEMRANDOM_H

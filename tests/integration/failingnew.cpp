#include "integration/failingnew.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace failingnew {
namespace {

std::atomic<bool> g_armed{false};
std::atomic<long> g_count{0};
std::atomic<long> g_failAt{-1};
std::atomic<bool> g_fired{false};

void* Allocate(std::size_t size) {
    if (g_armed.load() && g_count.fetch_add(1) == g_failAt.load()) {
        g_fired = true;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size != 0 ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

void Arm(long failAt) {
    g_count = 0;
    g_failAt = failAt;
    g_fired = false;
    g_armed = true;
}

long Disarm() {
    g_armed = false;
    return g_count.load();
}

bool Fired() {
    return g_fired.load();
}

bool InEffect() {
    Arm(-1);
    char* volatile memory = new char[64];
    delete[] memory;
    return Disarm() > 0;
}

}  // namespace failingnew

// Every form that allocates goes through Allocate and every form that frees through free, so
// that no sanitizer or library sees memory from one allocator given back to another.
void* operator new(std::size_t size) {
    return failingnew::Allocate(size);
}
void* operator new[](std::size_t size) {
    return failingnew::Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return failingnew::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return failingnew::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

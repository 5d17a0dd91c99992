// A replacement of the global operator new for the executable that links it: it counts
// allocations and can make one of them throw std::bad_alloc, as if memory had run out there.
// Only code linked into the executable uses it; a DLL's own operator new stays its own.
#ifndef VELMORA_TESTS_INTEGRATION_FAILINGNEW_H
#define VELMORA_TESTS_INTEGRATION_FAILINGNEW_H

namespace failingnew {

// From now on counts allocations; the one with index `failAt` (0 is the next) throws, once.
// A negative index only counts.
void Arm(long failAt);
// Stops counting; returns how many allocations were asked for since Arm.
long Disarm();
// Whether the chosen allocation was reached and failed since Arm.
bool Fired();
// Whether allocations reach this replacement at all: a memory checker such as valgrind puts
// its own in place of every operator new.
bool InEffect();

}  // namespace failingnew

#endif  // VELMORA_TESTS_INTEGRATION_FAILINGNEW_H

// Debug assertions for shapes that should not occur.
//
// In debug builds a failed assertion reports its expression text and source file to a handler
// (stderr unless one is installed) and execution goes on with the caller's safe continuation:
// it never aborts. Release builds (NDEBUG) compile the check away entirely.
#ifndef VELMORA_BASE_DEBUGASSERT_H
#define VELMORA_BASE_DEBUGASSERT_H

namespace base {

using AssertHandler = void (*)(const char* expression, const char* file, int line);

// Installs a handler and returns the previous one; null restores the stderr report.
AssertHandler SetAssertHandler(AssertHandler handler);

void ReportAssertion(const char* expression, const char* file, int line);

}  // namespace base

#if defined(NDEBUG)
#define VELMORA_ASSERT(expression) static_cast<void>(0)
#else
#define VELMORA_ASSERT(expression) \
    ((expression) ? static_cast<void>(0) : ::base::ReportAssertion(#expression, __FILE__, __LINE__))
#endif

#endif  // VELMORA_BASE_DEBUGASSERT_H

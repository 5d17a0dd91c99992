#include "base/debugassert.h"

#include <atomic>
#include <cstdio>

namespace base {
namespace {

void ReportToStderr(const char* expression, const char* file, int line) {
    std::fprintf(stderr, "Velmora debug assertion failed: %s (%s:%d)\n", expression, file, line);
}

std::atomic<AssertHandler> g_handler{nullptr};

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
    return g_handler.exchange(handler);
}

void ReportAssertion(const char* expression, const char* file, int line) {
    AssertHandler handler = g_handler.load();
    (handler != nullptr ? handler : ReportToStderr)(expression, file, line);
}

}  // namespace base

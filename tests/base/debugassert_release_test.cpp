// The debug assertion as a release build has it: compiled away, its expression never evaluated
// and nothing reported.
#include <gtest/gtest.h>

// Whatever the build type, this file holds the checks of a release build.
#ifndef NDEBUG
#define NDEBUG
#endif
#include "base/debugassert.h"

namespace {

int g_reports = 0;

void Count(const char*, const char*, int) {
    ++g_reports;
}

TEST(DebugAssertRelease, IsCompiledAway) {
    const base::AssertHandler previous = base::SetAssertHandler(Count);
    int evaluations = 0;
    VELMORA_ASSERT(++evaluations == 2);
    base::SetAssertHandler(previous);
    EXPECT_EQ(evaluations, 0);
    EXPECT_EQ(g_reports, 0);
}

}  // namespace

// The debug assertion as a debug build has it: the expression text and the source file reach
// the handler, stderr by default, and the code after the assertion still runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Whatever the build type, this file holds the checks of a debug build.
#undef NDEBUG
#include "base/debugassert.h"

namespace {

struct Report {
    std::string expression;
    std::string file;
    int line;
};

std::vector<Report>& Reports() {
    static std::vector<Report> reports;
    return reports;
}

void Record(const char* expression, const char* file, int line) {
    Reports().push_back({expression, file, line});
}

// Installs Record for one test and puts back whatever handler was there before.
class DebugAssertTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reports().clear();
        m_previous = base::SetAssertHandler(Record);
    }
    void TearDown() override { base::SetAssertHandler(m_previous); }

    base::AssertHandler m_previous = nullptr;
};

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(DebugAssertTest, ReportsTheExpressionAndTheFileAndGoesOn) {
    int evaluations = 0;
    const int line = __LINE__ + 1;
    VELMORA_ASSERT(++evaluations == 2);
    bool bWentOn = true;
    VELMORA_ASSERT(evaluations == 1);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].expression, "++evaluations == 2");
    EXPECT_TRUE(EndsWith(Reports()[0].file, "debugassert_test.cpp")) << Reports()[0].file;
    EXPECT_EQ(Reports()[0].line, line);
    EXPECT_EQ(evaluations, 1);
    EXPECT_TRUE(bWentOn);
}

TEST_F(DebugAssertTest, SettingReturnsThePreviousHandler) {
    EXPECT_EQ(base::SetAssertHandler(nullptr), &Record);
    EXPECT_EQ(base::SetAssertHandler(Record), nullptr);
}

TEST_F(DebugAssertTest, WithoutAHandlerTheReportGoesToStderr) {
    base::SetAssertHandler(nullptr);
    testing::internal::CaptureStderr();
    VELMORA_ASSERT(1 + 1 == 3);
    const std::string strOutput = testing::internal::GetCapturedStderr();
    EXPECT_NE(strOutput.find("1 + 1 == 3"), std::string::npos) << strOutput;
    EXPECT_NE(strOutput.find("debugassert_test.cpp"), std::string::npos) << strOutput;
    EXPECT_TRUE(Reports().empty());
}

}  // namespace

#include "support/testsupport.h"

#include "base/debugassert.h"

namespace testsupport {
namespace {

std::vector<AssertionRecorder::Assertion>& Recorded() {
    static std::vector<AssertionRecorder::Assertion> assertions;
    return assertions;
}

void Record(const char* expression, const char* file, int) {
    Recorded().push_back({expression, file});
}

}  // namespace

AssertionRecorder::AssertionRecorder() {
    Recorded().clear();
    base::SetAssertHandler(Record);
}

AssertionRecorder::~AssertionRecorder() {
    base::SetAssertHandler(nullptr);
}

const std::vector<AssertionRecorder::Assertion>& AssertionRecorder::Assertions() const {
    return Recorded();
}

void AssertionRecorder::Clear() {
    Recorded().clear();
}

}  // namespace testsupport

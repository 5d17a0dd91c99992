// Small helpers shared by the tests.
#ifndef VELMORA_TESTS_SUPPORT_TESTSUPPORT_H
#define VELMORA_TESTS_SUPPORT_TESTSUPPORT_H

#include <string>
#include <vector>

namespace testsupport {

// Records the debug assertions raised while it lives, instead of printing them.
class AssertionRecorder {
public:
    AssertionRecorder();
    ~AssertionRecorder();
    AssertionRecorder(const AssertionRecorder&) = delete;
    AssertionRecorder& operator=(const AssertionRecorder&) = delete;

    struct Assertion {
        std::string expression;
        std::string file;
    };
    // Every assertion raised since construction (or since the last Clear).
    const std::vector<Assertion>& Assertions() const;
    void Clear();
};

}  // namespace testsupport

#endif  // VELMORA_TESTS_SUPPORT_TESTSUPPORT_H

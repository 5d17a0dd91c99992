// Small helpers shared by the tests.
#ifndef VELMORA_TESTS_SUPPORT_TESTSUPPORT_H
#define VELMORA_TESTS_SUPPORT_TESTSUPPORT_H

#include <string>
#include <vector>

namespace testsupport {

// RapidJSON's SIMD scanning loads 16 aligned bytes at a time and may read up to 15 bytes past
// the NUL that ends a text; a text parsed up to its NUL needs that many zero bytes behind it.
inline std::string WithParseSlack(std::string text) {
    text.append(16, '\0');
    return text;
}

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

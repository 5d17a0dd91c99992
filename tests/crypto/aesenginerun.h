// The engines a run of a crypto test program is asked for. CTest runs each AES and Base64 test
// program twice, once as it is (the engines the processor allows) and once with
// VELMORA_TEST_AES_ENGINE=portable, which forces the portable AES engine and the portable Base64
// decoder before the first test.
#ifndef VELMORA_TESTS_CRYPTO_AESENGINERUN_H
#define VELMORA_TESTS_CRYPTO_AESENGINERUN_H

namespace cryptotest {

// Whether this run was asked for the portable engines.
bool PortableAesRequested();

// Forces or frees the portable AES engine for one scope, then returns to what the run asked for.
class ScopedAesEngine {
public:
    explicit ScopedAesEngine(bool forcePortable);
    ~ScopedAesEngine();
    ScopedAesEngine(const ScopedAesEngine&) = delete;
    ScopedAesEngine& operator=(const ScopedAesEngine&) = delete;
};

}  // namespace cryptotest

#endif  // VELMORA_TESTS_CRYPTO_AESENGINERUN_H

#include "crypto/aesenginerun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "crypto/aesengine.h"
#include "crypto/base64engine.h"

namespace cryptotest {
namespace {

bool ReadRequest() {
    const char* szEngine = std::getenv("VELMORA_TEST_AES_ENGINE");
    return szEngine != nullptr && std::strcmp(szEngine, "portable") == 0;
}

// Before main, so that every test of the program, the first key setup and the first decoding
// included, runs on them.
const bool g_portableRequested = [] {
    const bool bPortable = ReadRequest();
    crypto::ForcePortableAes(bPortable);
    crypto::ForcePortableBase64(bPortable);
    return bPortable;
}();

// The engines a test program runs on must be the ones its CTest entry names; a request lost on
// its way (an environment Wine did not pass on, say) would test one engine twice.
TEST(AesTestRun, RunsOnTheEngineItWasAskedFor) {
    const crypto::AesEngine expected = g_portableRequested || !crypto::HardwareAesAvailable()
                                           ? crypto::AesEngine::Portable
                                           : crypto::AesEngine::AesNi;
    EXPECT_EQ(expected, crypto::ActiveAesEngine());
    EXPECT_EQ(g_portableRequested ? crypto::Base64Engine::Portable : crypto::FastestBase64Engine(),
              crypto::ActiveBase64Engine());
    EXPECT_EQ(ReadRequest(), g_portableRequested);
}

}  // namespace

bool PortableAesRequested() {
    return g_portableRequested;
}

ScopedAesEngine::ScopedAesEngine(bool forcePortable) {
    crypto::ForcePortableAes(forcePortable);
}

ScopedAesEngine::~ScopedAesEngine() {
    crypto::ForcePortableAes(g_portableRequested);
}

}  // namespace cryptotest

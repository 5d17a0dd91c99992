// Each command decrypts a configuration file's payload once: the linker hands every call of
// the payload decryption from outside its own unit to a counter first.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>

#include "commands.h"
#include "crypto/payloadcipher.h"
#include "edit.h"
#include "support/tempdir.h"
#include "support/workedexample.h"

namespace {

int g_nDecryptions = 0;

}  // namespace

// The linker's --wrap targets go by their mangled names (see tests/tool/CMakeLists.txt):
// DecryptPayload(const char*, unsigned, std::string*). Every decryption goes through it;
// DecryptText calls it inside its own unit, where no wrap reaches, but the tool never calls
// DecryptText (nor does the library's load).
extern "C" {
int __real__Z14DecryptPayloadPKcjPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    const char* data, unsigned length, std::string* out);

int __wrap__Z14DecryptPayloadPKcjPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    const char* data, unsigned length, std::string* out) {
    ++g_nDecryptions;
    return __real__Z14DecryptPayloadPKcjPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
        data, length, out);
}
}

namespace {

TEST(DecryptCount, EveryCommandDecryptsThePayloadOnce) {
    testsupport::TempDir dir;
    const std::string strConfig = testsupport::ConfigFile(testsupport::kWorkedExampleSettings);
    dir.WriteFile("QNConfig.json", strConfig);
    const std::string strPath = dir.Path("QNConfig.json").string();
    std::ostringstream out;
    std::ostringstream err;
    const tool::Streams streams{out, err};

    g_nDecryptions = 0;
    tool::PreviewOptions options;
    options.path = strPath;
    options.lcid = "0x0409";
    options.link = "Home";
    EXPECT_EQ(tool::RunPreview(options, streams), tool::kExitSuccess) << err.str();
    EXPECT_NE(out.str().find("linkhost/go?pid=1001&a=dh&v="), std::string::npos) << out.str();
    EXPECT_EQ(g_nDecryptions, 1);

    g_nDecryptions = 0;
    options.lcid.clear();
    options.link.clear();
    options.format = "json";
    EXPECT_EQ(tool::RunPreview(options, streams), tool::kExitSuccess) << err.str();
    EXPECT_EQ(g_nDecryptions, 1);

    g_nDecryptions = 0;
    tool::RunCheck(strPath, streams);
    EXPECT_EQ(g_nDecryptions, 1);

    g_nDecryptions = 0;
    EXPECT_EQ(tool::RunDecrypt(strPath, std::string(), streams), tool::kExitSuccess);
    EXPECT_EQ(g_nDecryptions, 1);

    // An editor that changes nothing: the settings are decrypted once and never encrypted.
    ASSERT_EQ(setenv("VISUAL", "true", 1), 0);
    g_nDecryptions = 0;
    EXPECT_EQ(tool::RunEdit(strPath, false, streams), tool::kExitSuccess) << err.str();
    EXPECT_EQ(g_nDecryptions, 1);
    EXPECT_EQ(dir.ReadFile("QNConfig.json"), strConfig);
    unsetenv("VISUAL");
}

}  // namespace

// The one hand-over of an address to the shell, for OpenLink and the tool's open: an address
// without a URI scheme is a local path or a bare name, which the shell would open as a file
// or a program, so it never reaches the shell. The integration tests see that nothing opens;
// here the refusal is seen in the debug assertion and the result.
#include <gtest/gtest.h>

#include <string>

#include "public/linkresolver.h"
#include "support/testsupport.h"

namespace {

TEST(OpenInShell, AnAddressWithoutASchemeIsNeverHandedOver) {
    const std::string kAddresses[] = {
        "/go?pid=0&a=dp&v=",  // composed from no settings
        "/go?pid=0&a=dp&v=2.5.14",
        "",
        "linkhost/store",
        "www.example.com/buy",
        "C:\\Windows\\notepad.exe",  // one letter before the colon is a drive
        "c:/x",
        "\\\\server\\share\\x.exe",
        "1http://x",
        "-x:y",
        ":x",
        "../a:b",
        "my app:x",
        "http//x",
    };
    for (const std::string& address : kAddresses) {
        testsupport::AssertionRecorder assertions;
        EXPECT_FALSE(OpenInShell(address)) << address;
        EXPECT_EQ(assertions.Assertions().size(), 1u) << address;
    }
}

}  // namespace

// velmora: writes, reads, checks and previews the configuration files of the link library.
#include <iostream>

#include "cli.h"
#include "files.h"
#include "public/util/debugassert.h"

namespace {

// The library's debug assertions mark settings it cannot use; the checker tells those to the
// user in its own words.
void IgnoreAssertion(const char*, const char*, int) {}

}  // namespace

int main(int argc, char** argv) {
    velmora::SetAssertHandler(IgnoreAssertion);
    tool::SetBinaryStdout();
    return tool::RunCommandLine(argc, argv, {std::cout, std::cerr});
}

// velmora: writes, reads, checks and previews the configuration files of the link library.
#include <iostream>
#include <string>
#include <vector>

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
    std::vector<std::string> arguments = tool::Utf8Arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(&argument[0]);
    }
    pointers.push_back(nullptr);
    return tool::RunCommandLine(static_cast<int>(arguments.size()), pointers.data(),
                                {std::cout, std::cerr});
}

// velmora: writes, reads, checks and previews the configuration files of the link library.
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "base/debugassert.h"
#include "cli.h"
#include "files.h"

namespace {

// The library's debug assertions mark settings it cannot use; the checker tells those to the
// user in its own words.
void IgnoreAssertion(const char*, const char*, int) {}

constexpr int kStandardOutput = 1;

}  // namespace

int main(int argc, char** argv) {
    try {
        base::SetAssertHandler(IgnoreAssertion);
        tool::SetBinaryStdout();
        std::vector<std::string> arguments = tool::Utf8Arguments(argc, argv);
        std::vector<char*> pointers;
        pointers.reserve(arguments.size());
        for (std::string& argument : arguments) {
            pointers.push_back(&argument[0]);
        }
        pointers.push_back(nullptr);
        // Every write to standard output is checked, not only the last flush.
        tool::DescriptorBuffer outBuffer(kStandardOutput);
        std::ostream out(&outBuffer);
        const int iStatus = tool::RunCommandLine(static_cast<int>(arguments.size()),
                                                 pointers.data(), {out, std::cerr});
        return tool::FinishOutput(iStatus, out, outBuffer, std::cerr);
    } catch (...) {
        return tool::ReportUnexpectedException(std::cerr);
    }
}

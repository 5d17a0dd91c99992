// The tool's command line run in the test's own process, as `velmora ARGUMENTS…` would run it.
#ifndef VELMORA_TESTS_TOOL_RUNTOOL_H
#define VELMORA_TESTS_TOOL_RUNTOOL_H

#include <sstream>
#include <string>
#include <vector>

#include "cli.h"

namespace tooltest {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

inline Outcome Velmora(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "velmora");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    const int iStatus =
        tool::RunCommandLine(static_cast<int>(argv.size()), argv.data(), {out, err});
    return {iStatus, out.str(), err.str()};
}

}  // namespace tooltest

#endif  // VELMORA_TESTS_TOOL_RUNTOOL_H

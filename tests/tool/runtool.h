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

// The commands that velmora --help lists under Subcommands.
inline std::vector<std::string> ListedCommands() {
    std::istringstream help(Velmora({"--help"}).out);
    std::vector<std::string> commands;
    bool bListed = false;
    for (std::string strLine; std::getline(help, strLine);) {
        if (bListed && strLine.rfind("  ", 0) == 0) {
            commands.push_back(strLine.substr(2, strLine.find(' ', 2) - 2));
        }
        bListed = bListed || strLine == "Subcommands:";
    }
    return commands;
}

}  // namespace tooltest

#endif  // VELMORA_TESTS_TOOL_RUNTOOL_H

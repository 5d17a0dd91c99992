// The command line: CLI11 turns the arguments into one of the commands.
#ifndef VELMORA_TOOL_CLI_H
#define VELMORA_TOOL_CLI_H

#include "commands.h"

namespace tool {

// Runs the command that the arguments name (argv[0] is the program) and returns its exit
// status; help goes to out, complaints about the command line to err with status 2.
int RunCommandLine(int argc, const char* const* argv, Streams streams);

}  // namespace tool

#endif  // VELMORA_TOOL_CLI_H

// Whether the tool's standard output is a terminal, and one that shows colours.
#ifndef VELMORA_TOOL_TERMINAL_H
#define VELMORA_TOOL_TERMINAL_H

namespace tool {

// True when standard output is a terminal that takes ANSI colour sequences; on Windows the
// console is switched to take them, and false is the answer where it cannot be.
bool StandardOutputTakesColour();

// True when standard output is a terminal (a console on Windows), where text from a file is
// shown with its control characters escaped.
bool StandardOutputIsTerminal();

}  // namespace tool

#endif  // VELMORA_TOOL_TERMINAL_H

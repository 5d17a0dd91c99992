// Whether the tool's standard output is a terminal that shows colours.
#ifndef VELMORA_TOOL_TERMINAL_H
#define VELMORA_TOOL_TERMINAL_H

namespace tool {

// True when standard output is a terminal that takes ANSI colour sequences; on Windows the
// console is switched to take them, and false is the answer where it cannot be.
bool StandardOutputTakesColour();

}  // namespace tool

#endif  // VELMORA_TOOL_TERMINAL_H

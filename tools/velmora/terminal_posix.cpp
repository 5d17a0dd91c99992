#include <unistd.h>

#include "terminal.h"

namespace tool {

bool StandardOutputTakesColour() {
    return StandardOutputIsTerminal();
}

bool StandardOutputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

}  // namespace tool

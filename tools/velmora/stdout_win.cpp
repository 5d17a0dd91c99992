#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "files.h"

namespace tool {

// The C runtime's text mode would turn each LF into CR LF.
void SetBinaryStdout() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace tool

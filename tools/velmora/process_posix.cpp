#include "files.h"

namespace tool {

// POSIX streams carry bytes unchanged already.
void SetBinaryStdout() {}

// POSIX arguments are the bytes the user gave, UTF-8 by convention.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace tool

#include "files.h"

namespace tool {

// POSIX streams carry bytes unchanged already.
void SetBinaryStdout() {}

}  // namespace tool

#include "hostversion.h"

namespace tool {

// Windows reads a version resource only, whatever kind of file the host is.
std::string MissingVersionReason(const std::string&) {
    return "has no version resource";
}

}  // namespace tool

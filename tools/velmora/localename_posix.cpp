#include "localename.h"

namespace tool {

// The POSIX platform layer carries language names only.
std::string LocaleNameOf(QNCommon::LinkLcid) {
    return std::string();
}

}  // namespace tool

// Reaches a layer above from the source root.
#include <cstdint>

#include "base/relative.h"
#include "platform/platform.h"

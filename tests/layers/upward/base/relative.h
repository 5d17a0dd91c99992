// Reaches a layer above by a path relative to itself.
#include "../public/above.h"

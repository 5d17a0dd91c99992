// Includes downwards only, which is fine.
#include "base/relative.h"
#include "crypto/rooted.h"

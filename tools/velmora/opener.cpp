#include "opener.h"

namespace tool {

std::string StartFailureReason(unsigned long windowsError) {
    // Windows' codes: ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
    // ERROR_NOT_ENOUGH_MEMORY and ERROR_BAD_FORMAT.
    const char* szReason = "the shell refused it";
    switch (windowsError) {
        case 2:
            szReason = "the opener, or a program it needs, was not found";
            break;
        case 3:
            szReason = "a directory on the way to the opener was not found";
            break;
        case 5:
            szReason = "the opener, or a program it needs, may not be run";
            break;
        case 8:
            szReason = "the address is too long to hand over, or memory ran out";
            break;
        case 11:
            szReason = "the opener is no program the system can run";
            break;
    }
    return std::string(szReason) + " (error " + std::to_string(windowsError) + ")";
}

}  // namespace tool

#include <windows.h>

#include "localename.h"
#include "public/textconversion.h"

namespace tool {

std::string LocaleNameOf(QNCommon::LinkLcid lcid) {
    wchar_t szName[LOCALE_NAME_MAX_LENGTH] = {};
    if (LCIDToLocaleName(lcid, szName, LOCALE_NAME_MAX_LENGTH, 0) == 0) {
        return std::string();
    }
    return WideToUtf8(szName);
}

}  // namespace tool

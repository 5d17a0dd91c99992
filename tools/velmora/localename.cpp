#include "localename.h"

#include "platform/lcidtable.h"

namespace tool {

std::string LocaleNameOf(QNCommon::LinkLcid lcid) {
    const char* szName = platform::FindLocaleName(lcid);
    return szName != nullptr ? szName : std::string();
}

}  // namespace tool

// The library's only export.
#include "public/linkmanager.h"

namespace QNCommon {

ILinkManager* GetLinkManagerObj() {
    return LinkManager::GetInstance();
}

}  // namespace QNCommon

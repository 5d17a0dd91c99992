// The library's only export.
#include <type_traits>

#include "public/linkmanager.h"

// No exception may leave the export: the construction of the one instance catches its own
// failures, so the instance always exists and the export never returns null.
static_assert(std::is_nothrow_default_constructible<LinkManager>::value,
              "the link manager's construction must not throw into the host");

namespace QNCommon {

ILinkManager* GetLinkManagerObj() {
    return LinkManager::GetInstance();
}

}  // namespace QNCommon

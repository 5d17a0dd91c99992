// Compiled, never run: the public header alone, as a host includes it, under the strictest
// warnings a host may build with. What it asserts holds for every compiler that builds it.
#include "velmora/ILinkManager.h"

namespace {

template <typename T>
T& Declared();  // only for unevaluated operands

// Whether a caller may destroy a T, as `delete` of a T* must: an inaccessible destructor makes
// the call ill-formed.
template <typename T, typename = void>
struct CanDestroy {
    static constexpr bool value = false;
};
template <typename T>
struct CanDestroy<T, decltype(Declared<T>().~T(), void())> {
    static constexpr bool value = true;
};

struct Deletable {
    virtual ~Deletable() = default;
};

static_assert(CanDestroy<Deletable>::value, "the probe recognises a deletable type");
static_assert(!CanDestroy<QNCommon::ILinkManager>::value,
              "a host cannot delete the link manager through the interface");
// Nothing but the pointer to the four slots.
static_assert(sizeof(QNCommon::ILinkManager) == sizeof(void*), "the interface holds no data");

}  // namespace

// A host's use of every slot, so that each declaration is instantiated as a caller sees it.
int AskLinks() {
    QNCommon::ILinkManager* links = QNCommon::GetLinkManagerObj();
    char home[8];
    links->OpenLink(QNCommon::LinkCustom, "Forum");
    return links->SetLanguage(0x0409) && links->GetHomeForShow(home, sizeof home)
               ? links->GetProductId()
               : 0;
}

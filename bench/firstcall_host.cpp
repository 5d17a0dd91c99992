// A host that makes the library's first call in a process of its own: the real export, which
// reads QNConfig.json beside this executable. The benchmark copies it beside each file and
// starts it anew for every sample; it finds the library by its build RPATH.
#include "firstcall_measure.h"
#include "velmora/ILinkManager.h"

int main() {
    QNCommon::ILinkManager* pManager = nullptr;
    return firstcall::MeasureFirstCall(
        [&] { pManager = QNCommon::GetLinkManagerObj(); },
        // The settings were read: English (LCID 9, the initial language) has a product id.
        [&] { return pManager != nullptr && pManager->GetProductId() != 0; });
}

// A small host: selects a language, prints what the library answers for it, and opens a page.
//
// Usage: velmora-example-host [LCID [KIND | NAME]]
//   LCID  a Windows locale identifier, decimal or 0x-hex (default 0x0409, English)
//   KIND  a built-in link kind, 0 to 8 (default 3, the product page); any other text opens the
//         custom link of that name
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "velmora/ILinkManager.h"

namespace {

bool ParseNumber(const char* text, unsigned long* value) {
    char* end = nullptr;
    errno = 0;
    *value = std::strtoul(text, &end, 0);
    return errno == 0 && end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long lcid = 0x0409;
    if (argc > 1 && !ParseNumber(argv[1], &lcid)) {
        std::fprintf(stderr, "usage: %s [LCID [KIND | NAME]]\n", argv[0]);
        return 2;
    }

    QNCommon::ILinkManager* links = QNCommon::GetLinkManagerObj();
    bool selected = links->SetLanguage(static_cast<QNCommon::LinkLcid>(lcid));
    std::printf("SetLanguage(0x%04lx): %s\n", lcid, selected ? "selected" : "not configured");
    std::printf("GetProductId: %d\n", links->GetProductId());

    char homeForShow[1024];
    if (links->GetHomeForShow(homeForShow, sizeof homeForShow)) {
        std::printf("GetHomeForShow: %s\n", homeForShow);
    } else {
        std::printf("GetHomeForShow: (does not fit)\n");
    }

    unsigned long kind = QNCommon::LinkProduct;
    const char* name = nullptr;
    if (argc > 2 && !(ParseNumber(argv[2], &kind) && kind < QNCommon::LinkCustom)) {
        kind = QNCommon::LinkCustom;
        name = argv[2];
    }
    if (name != nullptr) {
        std::printf("OpenLink: custom link %s\n", name);
    } else {
        std::printf("OpenLink: kind %lu\n", kind);
    }
    links->OpenLink(static_cast<QNCommon::tagQNProductLinkType>(kind), name);
    return 0;
}

// A host built against the installed package: with no QNConfig.json beside it, the library
// answers with empty settings. Exits 0 when every answer is the expected one.
#include <cstdio>

#include "velmora/ILinkManager.h"

int main() {
    QNCommon::ILinkManager* links = QNCommon::GetLinkManagerObj();
    char home[16] = "unchanged";
    const bool answers = links != nullptr && links == QNCommon::GetLinkManagerObj() &&
                         links->GetProductId() == 0 && !links->SetLanguage(0x0409) &&
                         links->GetHomeForShow(home, sizeof home) && home[0] == '\0';
    links->OpenLink(QNCommon::LinkCustom, nullptr);  // opens nothing: a custom link needs a name
    std::printf("%s\n", answers ? "consumer: all answers as expected" : "consumer: WRONG answers");
    return answers ? 0 : 1;
}

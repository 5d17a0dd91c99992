// A host built against the installed package: with no QNConfig.json beside it, the library
// answers with empty settings. Exits 0 when every answer is the expected one. Like most hosts it
// uses the C++ library, so that linked against a shared C++ run time it needs that at run time.
#include <cstdio>
#include <string>

#include "velmora/ILinkManager.h"

int main() {
    QNCommon::ILinkManager* links = QNCommon::GetLinkManagerObj();
    char home[16] = "unchanged";
    const bool answers = links != nullptr && links == QNCommon::GetLinkManagerObj() &&
                         links->GetProductId() == 0 && !links->SetLanguage(0x0409) &&
                         links->GetHomeForShow(home, sizeof home) && home[0] == '\0';
    links->OpenLink(QNCommon::LinkCustom, nullptr);  // opens nothing: a custom link needs a name
    const std::string verdict =
        std::string("consumer: ") + (answers ? "all answers as expected" : "WRONG answers");
    std::printf("%s\n", verdict.c_str());
    return answers ? 0 : 1;
}

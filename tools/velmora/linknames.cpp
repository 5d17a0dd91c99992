#include "linknames.h"

#include <algorithm>

#include "textmatch.h"

namespace tool {
namespace {

// Indexed by kind; the last one stands for every custom kind.
const char* const kKindNames[] = {
    "LinkInstalled",  "LinkUpdated", "LinkHome",    "LinkProduct",        "LinkBuy",
    "LinkRegistered", "LinkGuide",   "LinkSupport", "LinkCustomerCenter", "LinkCustom"};
constexpr char kPrefix[] = "link";

}  // namespace

bool ParseLinkKind(const std::string& text, QNCommon::tagQNProductLinkType* kind) {
    // Every kind of 9 or more is a custom link to the library, so LinkCustom stands for them.
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
        *kind = static_cast<QNCommon::tagQNProductLinkType>(text[0] - '0');
        return true;
    }
    const std::string strLower = AsciiLower(text);
    for (int index = 0; index <= kBuiltInKindCount; ++index) {
        const std::string strName = AsciiLower(kKindNames[index]);
        if (strLower == strName || strLower == strName.substr(sizeof kPrefix - 1)) {
            *kind = static_cast<QNCommon::tagQNProductLinkType>(index);
            return true;
        }
    }
    return false;
}

const std::vector<std::string>& BuiltInLinkKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> result;
        for (const settingsformat::LinkKind& linkKind : settingsformat::kLinkKinds) {
            result.push_back(linkKind.key);
        }
        return result;
    }();
    return keys;
}

std::string LinkKindName(QNCommon::tagQNProductLinkType kind) {
    return kKindNames[std::min(static_cast<int>(kind), kBuiltInKindCount)];
}

}  // namespace tool

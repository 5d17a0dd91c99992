#include "linknames.h"

#include <algorithm>
#include <cstdlib>

namespace tool {
namespace {

// Indexed by kind; the last one stands for every custom kind.
const char* const kKindNames[] = {
    "LinkInstalled",  "LinkUpdated", "LinkHome",    "LinkProduct",        "LinkBuy",
    "LinkRegistered", "LinkGuide",   "LinkSupport", "LinkCustomerCenter", "LinkCustom"};
constexpr char kPrefix[] = "link";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    });
    return text;
}

}  // namespace

bool ParseLinkKind(const std::string& text, QNCommon::tagQNProductLinkType* kind) {
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
        text.size() <= 9) {
        *kind = static_cast<QNCommon::tagQNProductLinkType>(std::atoi(text.c_str()));
        return true;
    }
    const std::string strLower = Lower(text);
    for (int index = 0; index <= kBuiltInKindCount; ++index) {
        const std::string strName = Lower(kKindNames[index]);
        if (strLower == strName || strLower == strName.substr(sizeof kPrefix - 1)) {
            *kind = static_cast<QNCommon::tagQNProductLinkType>(index);
            return true;
        }
    }
    return false;
}

std::string LinkKindName(QNCommon::tagQNProductLinkType kind) {
    const int index = static_cast<int>(kind);
    if (index < 0) {
        return std::to_string(index);
    }
    return kKindNames[std::min(index, kBuiltInKindCount)];
}

}  // namespace tool

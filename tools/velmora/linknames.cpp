#include "linknames.h"

#include "textmatch.h"

namespace tool {
namespace {

constexpr char kPrefix[] = "link";

// Whether text names the kind, with or without the prefix, in any case.
bool NamesKind(const std::string& strLower, const char* szKindName) {
    const std::string strName = AsciiLower(szKindName);
    return strLower == strName || strLower == strName.substr(sizeof kPrefix - 1);
}

}  // namespace

bool ParseLinkKind(const std::string& text, QNCommon::tagQNProductLinkType* kind) {
    // Every kind of 9 or more is a custom link to the library, so LinkCustom stands for them.
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
        *kind = static_cast<QNCommon::tagQNProductLinkType>(text[0] - '0');
        return true;
    }
    const std::string strLower = AsciiLower(text);
    for (const settingsformat::LinkKind& linkKind : settingsformat::kLinkKinds) {
        if (NamesKind(strLower, linkKind.name)) {
            *kind = linkKind.kind;
            return true;
        }
    }
    if (NamesKind(strLower, settingsformat::kCustomKindName)) {
        *kind = QNCommon::LinkCustom;
        return true;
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
    const settingsformat::LinkKind* linkKind = settingsformat::FindLinkKind(kind);
    return linkKind != nullptr ? linkKind->name : settingsformat::kCustomKindName;
}

}  // namespace tool

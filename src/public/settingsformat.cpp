#include "public/settingsformat.h"

#include <cstring>

#include "platform/platform.h"
#include "public/textconversion.h"

namespace settingsformat {
namespace {

constexpr int kLanguageBufferSize = 100;

}  // namespace

const LinkKind kLinkKinds[kBuiltInKindCount] = {
    {QNCommon::LinkInstalled, "Installed", "a=i"},
    {QNCommon::LinkUpdated, "Updated", "a=u"},
    {QNCommon::LinkHome, "Home", "a=dh"},
    {QNCommon::LinkProduct, "Product", "a=dp"},
    {QNCommon::LinkBuy, "Buy", "a=db"},
    {QNCommon::LinkRegistered, "Registered", "a=r"},
    {QNCommon::LinkGuide, "Guide", "a=g"},
    {QNCommon::LinkSupport, "SUpport", "a=do"},
    {QNCommon::LinkCustomerCenter, "CustomerCenter", "a=ds"},
};

std::string LanguageOverrideKey(const std::string& language, const std::string& key) {
    return language + "_" + key;
}

std::string OverrideKey(const std::string& language, const std::string& key) {
    return language == kBase ? key : LanguageOverrideKey(language, key);
}

std::string LanguageNameOf(QNCommon::LinkLcid lcid) {
    wchar_t szLangBuffer[kLanguageBufferSize] = {};
    if (GetLocaleInfoW(lcid, LOCALE_SENGLANGUAGE, szLangBuffer, kLanguageBufferSize) == 0) {
        return std::string();
    }
    return WideToUtf8(std::wstring(szLangBuffer));
}

std::string TextAsRead(const std::string& text) {
    return std::string(text.c_str());
}

bool IsBuiltInKind(QNCommon::tagQNProductLinkType kind) {
    return static_cast<int>(kind) < kBuiltInKindCount;
}

const LinkKind* FindLinkKind(QNCommon::tagQNProductLinkType kind) {
    const int index = static_cast<int>(kind);
    return index >= 0 && index < kBuiltInKindCount ? &kLinkKinds[index] : nullptr;
}

ReaderCut FindReaderCut(const std::string& content) {
    const std::size_t posNul = std::strlen(content.c_str());
    const void* pCtrlZ = std::memchr(content.data(), kCtrlZ, posNul);
    if (pCtrlZ != nullptr) {
        return {true, static_cast<std::size_t>(static_cast<const char*>(pCtrlZ) - content.data()),
                kCtrlZ};
    }
    return {posNul < content.size(), posNul, '\0'};
}

std::string ReaderText(const std::string& content) {
    const char* const pBegin = content.data();
    const ReaderCut cut = FindReaderCut(content);
    const char* const pEnd = pBegin + (cut.cut ? cut.offset : content.size());
    // Copied in stretches between the CRs that begin a CR LF.
    std::string text;
    text.reserve(static_cast<std::size_t>(pEnd - pBegin));
    const char* pStretch = pBegin;
    while (const void* pFound =
               std::memchr(pStretch, '\r', static_cast<std::size_t>(pEnd - pStretch))) {
        const char* pCr = static_cast<const char*>(pFound);
        const bool bCrLf = pCr + 1 < pEnd && pCr[1] == '\n';
        text.append(pStretch, bCrLf ? pCr : pCr + 1);
        pStretch = pCr + 1;
    }
    text.append(pStretch, pEnd);
    return text;
}

}  // namespace settingsformat

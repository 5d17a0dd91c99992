// The settings format's tables and rules: the kind table, the override keys, the composed
// address, the language names of LCIDs and the reader's cut.
#include "public/settingsformat.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "public/textconversion.h"

namespace settingsformat {
namespace {

constexpr int kLanguageBufferSize = 100;

}  // namespace

const LinkKind kLinkKinds[kBuiltInKindCount] = {
    {QNCommon::LinkInstalled, "Installed", "a=i", "LinkInstalled"},
    {QNCommon::LinkUpdated, "Updated", "a=u", "LinkUpdated"},
    {QNCommon::LinkHome, "Home", "a=dh", "LinkHome"},
    {QNCommon::LinkProduct, "Product", "a=dp", "LinkProduct"},
    {QNCommon::LinkBuy, "Buy", "a=db", "LinkBuy"},
    {QNCommon::LinkRegistered, "Registered", "a=r", "LinkRegistered"},
    {QNCommon::LinkGuide, "Guide", "a=g", "LinkGuide"},
    {QNCommon::LinkSupport, "SUpport", "a=do", "LinkSupport"},
    {QNCommon::LinkCustomerCenter, "CustomerCenter", "a=ds", "LinkCustomerCenter"},
};

std::string ComposeAddress(std::string_view domain, int productId, std::string_view parameter,
                           std::string_view version) {
    const std::string strProductId = std::to_string(productId);
    std::string strAddress;
    strAddress.reserve(domain.size() + sizeof kAddressProductId + strProductId.size() +
                       sizeof kAddressParameter + parameter.size() + sizeof kAddressVersion +
                       version.size());
    strAddress.append(domain)
        .append(kAddressProductId)
        .append(strProductId)
        .append(kAddressParameter)
        .append(parameter)
        .append(kAddressVersion)
        .append(version);
    return strAddress;
}

std::string LanguageOverrideKey(std::string_view language, std::string_view key) {
    std::string strKey;
    strKey.reserve(language.size() + 1 + key.size());
    strKey.append(language).append(1, '_').append(key);
    return strKey;
}

std::string OverrideKey(std::string_view language, std::string_view key) {
    std::string strKey(OverrideKeySize(language, key), '\0');
    WriteOverrideKey(language, key, &strKey[0]);
    return strKey;
}

std::size_t OverrideKeySize(std::string_view language, std::string_view key) {
    return language == kBase ? key.size() : language.size() + 1 + key.size();
}

std::size_t WriteOverrideKey(std::string_view language, std::string_view key, char* out) {
    char* pWrite = out;
    if (language != kBase) {
        pWrite = std::copy(language.begin(), language.end(), pWrite);
        *pWrite++ = '_';
    }
    pWrite = std::copy(key.begin(), key.end(), pWrite);
    return static_cast<std::size_t>(pWrite - out);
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
    const int iKind = static_cast<int>(kind);
    return iKind >= 0 && iKind < kBuiltInKindCount ? &kLinkKinds[iKind] : nullptr;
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
    std::string strText = content;
    MakeReaderText(&strText);
    return strText;
}

void MakeReaderText(std::string* content) {
    const ReaderCut cut = FindReaderCut(*content);
    if (cut.cut) {
        content->resize(cut.offset);
    }
    // Stretches between the CRs that begin a CR LF move down over the dropped CRs.
    char* const pBegin = &(*content)[0];
    const char* const pEnd = pBegin + content->size();
    char* pWrite = pBegin;
    const char* pStretch = pBegin;
    const char* pSearch = pBegin;
    while (const void* pFound =
               std::memchr(pSearch, '\r', static_cast<std::size_t>(pEnd - pSearch))) {
        const char* pCr = static_cast<const char*>(pFound);
        pSearch = pCr + 1;
        if (pSearch == pEnd || *pSearch != '\n') {
            continue;  // a CR alone stays
        }
        const auto nStretch = static_cast<std::size_t>(pCr - pStretch);
        if (pWrite != pStretch) {
            std::memmove(pWrite, pStretch, nStretch);
        }
        pWrite += nStretch;
        pStretch = pSearch;
    }
    const auto nRest = static_cast<std::size_t>(pEnd - pStretch);
    if (pWrite != pStretch) {
        std::memmove(pWrite, pStretch, nRest);
    }
    content->resize(static_cast<std::size_t>(pWrite - pBegin) + nRest);
}

}  // namespace settingsformat

#include "public/linkresolver.h"

#include <cstdint>

#include "platform/platform.h"
#include "public/settingsformat.h"
#include "public/textconversion.h"

int LinkResolver::ProductId(const std::string& language) const {
    return m_settings.GetProductIdByLanguage(language);
}

bool LinkResolver::Selects(const std::string& language) const {
    return ProductId(language) != 0;
}

LinkAddress LinkResolver::Resolve(const std::string& language, QNCommon::tagQNProductLinkType kind,
                                  const char* name, const std::function<int()>& productId,
                                  const std::function<std::string()>& productVersion) const {
    const bool isBuiltIn = settingsformat::IsBuiltInKind(kind);
    if (!isBuiltIn && name == nullptr) {
        return {LinkOutcome::NoCustomName, std::string()};
    }
    // A negative kind is built in, but has neither key nor parameter.
    const settingsformat::LinkKind* linkKind = settingsformat::FindLinkKind(kind);
    const std::string strKey =
        isBuiltIn ? std::string(linkKind != nullptr ? linkKind->key : "") : std::string(name);

    const std::string agentAddress = m_settings.GetAgentAddress(language, strKey);
    if (agentAddress == settingsformat::kDisable) {
        return {LinkOutcome::Disabled, std::string()};
    }
    if (!agentAddress.empty()) {
        return {LinkOutcome::Open, agentAddress};
    }

    const std::string domain = m_settings.GetDomain();
    const int iProductId = productId();
    const std::string parameter = isBuiltIn
                                      ? std::string(linkKind != nullptr ? linkKind->parameter : "")
                                      : m_settings.GetCustomParameter(strKey);
    const std::string strVersion = productVersion();
    return {LinkOutcome::Open, domain + "/go?pid=" + std::to_string(iProductId) + "&" + parameter +
                                   "&v=" + strVersion};
}

bool OpenInShell(const std::string& address) {
    const std::wstring wsAddress = Utf8ToWide(address);
    // ShellExecuteW reports success with a value above 32.
    return reinterpret_cast<std::intptr_t>(
               ShellExecuteW(nullptr, L"Open", wsAddress.c_str(), L"", L"", SW_HIDE)) > 32;
}

// SetLanguage's and OpenLink's rules over given settings, and the hand-over to the shell.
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

LinkDecision LinkResolver::Decide(const std::string& language, QNCommon::tagQNProductLinkType kind,
                                  const char* name) const {
    const bool bBuiltIn = settingsformat::IsBuiltInKind(kind);
    if (!bBuiltIn && name == nullptr) {
        return {LinkOutcome::NoCustomName, std::string(), std::string()};
    }
    // A negative kind is built in, but has neither key nor parameter.
    const settingsformat::LinkKind* pLinkKind = settingsformat::FindLinkKind(kind);
    const std::string strKey =
        bBuiltIn ? std::string(pLinkKind != nullptr ? pLinkKind->key : "") : std::string(name);

    std::string strOverride = m_settings.GetAgentAddress(language, strKey);
    if (strOverride == settingsformat::kDisable) {
        return {LinkOutcome::Disabled, std::string(), std::string()};
    }
    if (!strOverride.empty()) {
        return {LinkOutcome::Override, std::move(strOverride), std::string()};
    }
    return {LinkOutcome::Composed, std::string(),
            bBuiltIn ? std::string(pLinkKind != nullptr ? pLinkKind->parameter : "")
                     : m_settings.GetCustomParameter(strKey)};
}

std::string LinkResolver::Compose(const LinkDecision& decision, int productId,
                                  const std::string& productVersion) const {
    return settingsformat::ComposeAddress(m_settings.GetDomain(), productId, decision.parameter,
                                          productVersion);
}

LinkAddress LinkResolver::Resolve(const std::string& language, int productId,
                                  const std::string& productVersion,
                                  QNCommon::tagQNProductLinkType kind, const char* name) const {
    LinkDecision decision = Decide(language, kind, name);
    if (decision.outcome != LinkOutcome::Composed) {
        return {decision.outcome, std::move(decision.address)};
    }
    return {LinkOutcome::Composed, Compose(decision, productId, productVersion)};
}

bool OpenInShell(const std::string& address) {
    const std::wstring wsAddress = Utf8ToWide(address);
    // ShellExecuteW reports success with a value above 32.
    return reinterpret_cast<std::intptr_t>(
               ShellExecuteW(nullptr, L"Open", wsAddress.c_str(), L"", L"", SW_HIDE)) > 32;
}

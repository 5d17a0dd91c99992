// SetLanguage's and OpenLink's rules over given settings, and the hand-over to the shell.
#include "public/linkresolver.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/debugassert.h"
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

// Whether an address starts with a URI scheme and its colon (a letter, then letters, digits,
// "+", "-" or "."). One letter is a drive ("C:\\x"), not a scheme: a local path, like
// "/go?pid=0&a=dp&v=" composed from no settings, would have the shell open a file.
bool HasUriScheme(const std::string& address) {
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isSchemeCharacter = [&isLetter](char c) {
        return isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    };
    const std::string::size_type colon = address.find(':');
    return colon != std::string::npos && colon >= 2 && isLetter(address[0]) &&
           std::all_of(address.begin() + 1, address.begin() + static_cast<std::ptrdiff_t>(colon),
                       isSchemeCharacter);
}

bool OpenInShell(const std::string& address) {
    VELMORA_ASSERT(HasUriScheme(address));
    if (!HasUriScheme(address)) {
        return false;
    }
    const std::wstring wsAddress = Utf8ToWide(address);
    // ShellExecuteW reports success with a value above 32.
    return reinterpret_cast<std::intptr_t>(
               ShellExecuteW(nullptr, L"Open", wsAddress.c_str(), L"", L"", SW_HIDE)) > 32;
}

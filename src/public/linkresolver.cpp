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

namespace {

// Whether an address starts with a URI scheme and its colon (a letter, then letters, digits,
// "+", "-" or "."). One letter is a drive ("C:\\x"), not a scheme: a local path, like
// "/go?pid=0&a=dp&v=" composed from no settings, would have the shell open a file.
bool HasScheme(const std::string& address) {
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isSchemeCharacter = [&isLetter](char c) {
        return isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    };
    const std::string::size_type colon = address.find(':');
    return colon != std::string::npos && colon >= 2 && isLetter(address[0]) &&
           std::all_of(address.begin() + 1, address.begin() + static_cast<std::ptrdiff_t>(colon),
                       isSchemeCharacter);
}

}  // namespace

bool OpenInShell(const std::string& address) {
    VELMORA_ASSERT(HasScheme(address));
    if (!HasScheme(address)) {
        return false;
    }
    const std::wstring wsAddress = Utf8ToWide(address);
    // ShellExecuteW reports success with a value above 32.
    return reinterpret_cast<std::intptr_t>(
               ShellExecuteW(nullptr, L"Open", wsAddress.c_str(), L"", L"", SW_HIDE)) > 32;
}

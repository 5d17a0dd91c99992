#include "public/linkmanager.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "base/debugassert.h"
#include "platform/platform.h"
#include "public/hostpath.h"
#include "public/textconversion.h"
#include "public/util/common.h"

namespace {

using QNCommon::tagQNProductLinkType;

// LCID 9: language-neutral English, the language until SetLanguage succeeds.
constexpr QNCommon::LinkLcid kInitialLcid = 9;
constexpr int kFirstCustomKind = 9;
constexpr int kLanguageBufferSize = 100;

// The host passes any 32-bit value as the kind; 9 and above name custom links.
bool IsBuiltInKind(tagQNProductLinkType kind) {
    return static_cast<int>(kind) < kFirstCustomKind;
}

std::string FindTableText(const std::map<tagQNProductLinkType, std::string>& table,
                          tagQNProductLinkType kind) {
    const auto itText = table.find(kind);
    return itText != table.end() ? itText->second : std::string();
}

}  // namespace

QNCommon::ILinkManager* LinkManager::GetInstance() {
    static LinkManager instance;
    return &instance;
}

LinkManager::LinkManager()
    : m_linkParameters(), m_linkKeys(), m_agentConfig(), m_lcid(kInitialLcid) {
    InitLinkTables();
}

LinkManager::LinkManager(AgentConfig agentConfig)
    : m_linkParameters(),
      m_linkKeys(),
      m_agentConfig(std::move(agentConfig)),
      m_lcid(kInitialLcid) {
    InitLinkTables();
}

void LinkManager::InitLinkTables() {
    using namespace QNCommon;
    m_linkParameters.insert_or_assign(LinkInstalled, "a=i");
    m_linkParameters.insert_or_assign(LinkUpdated, "a=u");
    m_linkParameters.insert_or_assign(LinkHome, "a=dh");
    m_linkParameters.insert_or_assign(LinkProduct, "a=dp");
    m_linkParameters.insert_or_assign(LinkBuy, "a=db");
    m_linkParameters.insert_or_assign(LinkRegistered, "a=r");
    m_linkParameters.insert_or_assign(LinkGuide, "a=g");
    m_linkParameters.insert_or_assign(LinkSupport, "a=do");
    m_linkParameters.insert_or_assign(LinkCustomerCenter, "a=ds");

    m_linkKeys.insert_or_assign(LinkInstalled, "Installed");
    m_linkKeys.insert_or_assign(LinkUpdated, "Updated");
    m_linkKeys.insert_or_assign(LinkHome, "Home");
    m_linkKeys.insert_or_assign(LinkProduct, "Product");
    m_linkKeys.insert_or_assign(LinkBuy, "Buy");
    m_linkKeys.insert_or_assign(LinkRegistered, "Registered");
    m_linkKeys.insert_or_assign(LinkGuide, "Guide");
    m_linkKeys.insert_or_assign(LinkSupport, "SUpport");
    m_linkKeys.insert_or_assign(LinkCustomerCenter, "CustomerCenter");
}

std::string LinkManager::GetLanguageName(QNCommon::LinkLcid lcid) const {
    wchar_t szLangBuffer[kLanguageBufferSize] = {};
    if (GetLocaleInfoW(lcid, LOCALE_SENGLANGUAGE, szLangBuffer, kLanguageBufferSize) == 0) {
        return std::string();
    }
    return WideToUtf8(std::wstring(szLangBuffer));
}

bool LinkManager::SetLanguage(QNCommon::LinkLcid lcid) {
    if (m_agentConfig.GetProductIdByLanguage(GetLanguageName(lcid)) == 0) {
        return false;
    }
    m_lcid = lcid;
    return true;
}

int LinkManager::GetProductId() {
    return m_agentConfig.GetProductIdByLanguage(GetLanguageName(m_lcid));
}

bool LinkManager::GetHomeForShow(char* buffer, unsigned int size) {
    if (buffer == nullptr || size == 0) {
        return false;
    }
    const std::string strText = m_agentConfig.GetHomeForShowByLanguage(GetLanguageName(m_lcid));
    if (strText.size() + 1 > size) {
        VELMORA_ASSERT(false);
        return false;
    }
    std::memcpy(buffer, strText.c_str(), strText.size() + 1);
    return true;
}

void LinkManager::OpenLink(QNCommon::tagQNProductLinkType kind, const char* name) {
    const LinkAddress link = ResolveLink(kind, name);
    if (link.outcome != LinkOutcome::Open) {
        return;
    }
    // The shell's result is not examined: the host is told nothing either way.
    OpenAddress(link.address);
}

bool LinkManager::OpenAddress(const std::string& address) {
    const std::wstring wsAddress = Utf8ToWide(address);
    // ShellExecuteW reports success with a value above 32.
    return reinterpret_cast<std::intptr_t>(
               ShellExecuteW(nullptr, L"Open", wsAddress.c_str(), L"", L"", SW_HIDE)) > 32;
}

std::string LinkManager::GetLinkKey(QNCommon::tagQNProductLinkType kind) const {
    return IsBuiltInKind(kind) ? FindTableText(m_linkKeys, kind) : std::string();
}

LinkAddress LinkManager::ResolveLink(QNCommon::tagQNProductLinkType kind, const char* name) {
    // GetProductId goes through the interface, so that it answers as the host would see it.
    QNCommon::ILinkManager* linkManager = this;
    return ComposeLink(
        GetLanguageName(m_lcid), kind, name, [linkManager] { return linkManager->GetProductId(); },
        [] { return WideToUtf8(GetVersionText(GetHostExecutablePath(), 3)); });
}

LinkAddress LinkManager::ComposeLink(const std::string& language,
                                     QNCommon::tagQNProductLinkType kind, const char* name,
                                     const std::function<int()>& productId,
                                     const std::function<std::string()>& productVersion) const {
    const bool isBuiltIn = IsBuiltInKind(kind);
    if (!isBuiltIn && name == nullptr) {
        return {LinkOutcome::NoCustomName, std::string()};
    }
    const std::string strKey = isBuiltIn ? FindTableText(m_linkKeys, kind) : std::string(name);

    const std::string agentAddress = m_agentConfig.GetAgentAddress(language, strKey);
    if (agentAddress == "Disable") {
        return {LinkOutcome::Disabled, std::string()};
    }
    if (!agentAddress.empty()) {
        return {LinkOutcome::Open, agentAddress};
    }

    const std::string domain = m_agentConfig.GetDomain();
    const int iProductId = productId();
    const std::string parameter = isBuiltIn ? FindTableText(m_linkParameters, kind)
                                            : m_agentConfig.GetCustomParameter(strKey);
    const std::string strVersion = productVersion();
    return {LinkOutcome::Open, domain + "/go?pid=" + std::to_string(iProductId) + "&" + parameter +
                                   "&v=" + strVersion};
}

LinkAddress LinkManager::ComposeLink(const std::string& language,
                                     QNCommon::tagQNProductLinkType kind, const char* name,
                                     int productId, const std::string& productVersion) const {
    return ComposeLink(
        language, kind, name, [productId] { return productId; },
        [&productVersion] { return productVersion; });
}

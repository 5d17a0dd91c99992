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

// Runs `step`; false when it threw.
template <typename Step>
bool Succeeds(Step step) noexcept {
    try {
        step();
        return true;
    } catch (...) {
        return false;
    }
}

// The settings from QNConfig.json beside the host executable; the initial ones when the load
// runs out of memory.
AgentConfig LoadedOrEmpty() noexcept {
    try {
        return AgentConfig();
    } catch (...) {
        return AgentConfig::Empty();
    }
}

}  // namespace

QNCommon::ILinkManager* LinkManager::GetInstance() noexcept {
    static LinkManager instance;
    return &instance;
}

LinkManager::LinkManager() noexcept
    : m_linkParameters(), m_linkKeys(), m_agentConfig(LoadedOrEmpty()), m_lcid(kInitialLcid) {
    if (!Succeeds([this] { InitLinkTables(); })) {
        // A construction that fails keeps the initial settings, as a failed load does, and
        // loads nothing again. The tables are the library's own constants: filling them again
        // needs nothing but the memory.
        m_agentConfig = AgentConfig::Empty();
        Succeeds([this] { InitLinkTables(); });
    }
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
    try {
        if (m_agentConfig.GetProductIdByLanguage(GetLanguageName(lcid)) == 0) {
            return false;
        }
        m_lcid = lcid;
        return true;
    } catch (...) {
        return false;
    }
}

int LinkManager::GetProductId() {
    try {
        return SelectedProductId();
    } catch (...) {
        return 0;
    }
}

int LinkManager::SelectedProductId() const {
    return m_agentConfig.GetProductIdByLanguage(GetLanguageName(m_lcid));
}

bool LinkManager::GetHomeForShow(char* buffer, unsigned int size) {
    if (buffer == nullptr || size == 0) {
        return false;
    }
    try {
        const std::string strText = m_agentConfig.GetHomeForShowByLanguage(GetLanguageName(m_lcid));
        if (strText.size() + 1 > size) {
            VELMORA_ASSERT(false);
            return false;
        }
        std::memcpy(buffer, strText.c_str(), strText.size() + 1);
        return true;
    } catch (...) {
        return false;
    }
}

void LinkManager::OpenLink(QNCommon::tagQNProductLinkType kind, const char* name) {
    try {
        const LinkAddress link = ResolveLink(kind, name);
        if (link.outcome != LinkOutcome::Open) {
            return;
        }
        // The shell's result is not examined: the host is told nothing either way.
        OpenAddress(link.address);
    } catch (...) {
        // Every allocation comes before the hand-over to the shell: nothing was opened.
    }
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
    return ComposeLink(
        GetLanguageName(m_lcid), kind, name, [this] { return SelectedProductId(); },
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

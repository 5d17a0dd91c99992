// The four slots of the link manager over its settings and selected language.
#include "public/linkmanager.h"

#include <cstring>
#include <utility>

#include "base/debugassert.h"
#include "platform/platform.h"
#include "public/hostpath.h"
#include "public/settingsformat.h"
#include "public/textconversion.h"
#include "public/util/common.h"

namespace {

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

// The link tables are the library's constants: the construction allocates nothing beyond the
// load, whose failures LoadedOrEmpty keeps in.
LinkManager::LinkManager() noexcept
    : m_agentConfig(LoadedOrEmpty()),
      m_resolver(m_agentConfig),
      m_lcid(settingsformat::kInitialLcid) {}

LinkManager::LinkManager(AgentConfig agentConfig)
    : m_agentConfig(std::move(agentConfig)),
      m_resolver(m_agentConfig),
      m_lcid(settingsformat::kInitialLcid) {}

std::string LinkManager::SelectedLanguage() const {
    return settingsformat::LanguageNameOf(m_lcid);
}

bool LinkManager::SetLanguage(QNCommon::LinkLcid lcid) {
    try {
        if (!m_resolver.Selects(settingsformat::LanguageNameOf(lcid))) {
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
        return m_resolver.ProductId(SelectedLanguage());
    } catch (...) {
        return 0;
    }
}

bool LinkManager::GetHomeForShow(char* buffer, unsigned int size) {
    if (buffer == nullptr || size == 0) {
        return false;
    }
    try {
        const std::string strText = m_agentConfig.GetHomeForShowByLanguage(SelectedLanguage());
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
        if (!OpensAddress(link.outcome)) {
            return;
        }
        // The shell's result is not examined: the host is told nothing either way.
        OpenInShell(link.address);
    } catch (...) {
        // Every allocation comes before the hand-over to the shell: nothing was opened.
    }
}

LinkAddress LinkManager::ResolveLink(QNCommon::tagQNProductLinkType kind, const char* name) {
    const std::string strLanguage = SelectedLanguage();
    LinkDecision decision = m_resolver.Decide(strLanguage, kind, name);
    if (decision.outcome != LinkOutcome::Composed) {
        return {decision.outcome, std::move(decision.address)};
    }
    // Asked only for an address that carries them, the product id first: a failure to find it
    // fails the link instead of composing pid=0.
    const int iProductId = m_resolver.ProductId(strLanguage);
    const std::string strVersion =
        WideToUtf8(GetVersionText(GetHostExecutablePath(), settingsformat::kVersionFieldCount));
    return {LinkOutcome::Composed, m_resolver.Compose(decision, iProductId, strVersion)};
}

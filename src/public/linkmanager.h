// The one link manager behind QNCommon::ILinkManager.
#ifndef VELMORA_PUBLIC_LINKMANAGER_H
#define VELMORA_PUBLIC_LINKMANAGER_H

#include "public/agentconfig.h"
#include "public/linkresolver.h"
#include "velmora/ILinkManager.h"

class LinkManager : QNCommon::ILinkManager {
public:
    // The one instance, constructed on first use (thread-safe) and destroyed at exit.
    static QNCommon::ILinkManager* GetInstance() noexcept;

    // Reads the settings from QNConfig.json beside the host executable. Nothing it meets
    // escapes into the host: when memory runs out, the settings stay the initial ones.
    LinkManager() noexcept;
    // Works with prepared settings and reads no file.
    explicit LinkManager(AgentConfig agentConfig);
    LinkManager(const LinkManager&) = delete;
    LinkManager& operator=(const LinkManager&) = delete;

    // The four slots let no exception reach the host: one that fails (memory ran out) answers
    // false or 0, and OpenLink then opens nothing.
    bool SetLanguage(QNCommon::LinkLcid lcid) override;
    void OpenLink(QNCommon::tagQNProductLinkType kind, const char* name) override;
    int GetProductId() override;
    bool GetHomeForShow(char* buffer, unsigned int size) override;

    // What OpenLink(kind, name) would open now: for the selected language, with its product id
    // and the host executable's version read afresh.
    LinkAddress ResolveLink(QNCommon::tagQNProductLinkType kind, const char* name);

private:
    std::string SelectedLanguage() const;

    AgentConfig m_agentConfig;
    LinkResolver m_resolver;  // over m_agentConfig
    QNCommon::LinkLcid m_lcid;
};

#endif  // VELMORA_PUBLIC_LINKMANAGER_H

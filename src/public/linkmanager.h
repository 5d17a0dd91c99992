// The one link manager behind QNCommon::ILinkManager.
#ifndef VELMORA_PUBLIC_LINKMANAGER_H
#define VELMORA_PUBLIC_LINKMANAGER_H

#include <map>
#include <string>

#include "public/agentconfig.h"
#include "velmora/ILinkManager.h"

class LinkManager : QNCommon::ILinkManager {
public:
    // The one instance, constructed on first use (thread-safe) and destroyed at exit.
    static QNCommon::ILinkManager* GetInstance();

    LinkManager();
    LinkManager(const LinkManager&) = delete;
    LinkManager& operator=(const LinkManager&) = delete;

    bool SetLanguage(QNCommon::LinkLcid lcid) override;
    void OpenLink(QNCommon::tagQNProductLinkType kind, const char* name) override;
    int GetProductId() override;
    bool GetHomeForShow(char* buffer, unsigned int size) override;

private:
    void InitLinkTables();
    std::string GetLanguageName(QNCommon::LinkLcid lcid);

    std::map<QNCommon::tagQNProductLinkType, std::string> m_linkParameters;
    std::map<QNCommon::tagQNProductLinkType, std::string> m_linkKeys;
    AgentConfig m_agentConfig;
    QNCommon::LinkLcid m_lcid;
};

#endif  // VELMORA_PUBLIC_LINKMANAGER_H

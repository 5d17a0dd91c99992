// The one link manager behind QNCommon::ILinkManager.
#ifndef VELMORA_PUBLIC_LINKMANAGER_H
#define VELMORA_PUBLIC_LINKMANAGER_H

#include <functional>
#include <map>
#include <string>

#include "public/agentconfig.h"
#include "velmora/ILinkManager.h"

// What OpenLink does with one request.
enum class LinkOutcome {
    Open,          // the address is opened
    Disabled,      // the settings switch the page off with the override "Disable"
    NoCustomName,  // a custom link kind came without a name
};

struct LinkAddress {
    LinkOutcome outcome;
    std::string address;  // the address to open; empty unless outcome is Open
};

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

    // The address rule of OpenLink: an override from the settings for language and key, else
    // domain + "/go?pid=" + product id + "&" + parameter + "&v=" + product version. The product
    // id and the version are asked for only when an address is composed, in that order.
    LinkAddress ComposeLink(const std::string& language, QNCommon::tagQNProductLinkType kind,
                            const char* name, const std::function<int()>& productId,
                            const std::function<std::string()>& productVersion) const;
    LinkAddress ComposeLink(const std::string& language, QNCommon::tagQNProductLinkType kind,
                            const char* name, int productId,
                            const std::string& productVersion) const;

    // The configuration key of a built-in kind, such as "SUpport" for LinkSupport; empty for
    // other kinds.
    std::string GetLinkKey(QNCommon::tagQNProductLinkType kind) const;

    // Hands an address to the shell as OpenLink does; true when the shell took it.
    static bool OpenAddress(const std::string& address);

    // The English name of the LCID's language as UTF-8; empty for an LCID Windows does not know.
    std::string GetLanguageName(QNCommon::LinkLcid lcid) const;

private:
    void InitLinkTables();
    // The product id of the selected language; unlike the slot, it lets a failure through, so
    // that a link composed with it fails instead of carrying pid=0.
    int SelectedProductId() const;

    std::map<QNCommon::tagQNProductLinkType, std::string> m_linkParameters;
    std::map<QNCommon::tagQNProductLinkType, std::string> m_linkKeys;
    AgentConfig m_agentConfig;
    QNCommon::LinkLcid m_lcid;
};

#endif  // VELMORA_PUBLIC_LINKMANAGER_H

// The rules of the link service over given settings: which language SetLanguage accepts, and
// what a request for a link resolves to. The link manager applies them to its own settings and
// selected language; the tool applies them to the settings it previews.
#ifndef VELMORA_PUBLIC_LINKRESOLVER_H
#define VELMORA_PUBLIC_LINKRESOLVER_H

#include <functional>
#include <string>

#include "public/agentconfig.h"
#include "velmora/ILinkManager.h"

// What OpenLink does with one request.
enum class LinkOutcome {
    Open,          // the address is opened
    Disabled,      // the settings switch the page off with settingsformat::kDisable
    NoCustomName,  // a custom link kind came without a name
};

struct LinkAddress {
    LinkOutcome outcome;
    std::string address;  // the address to open; empty unless outcome is Open
};

class LinkResolver {
public:
    // Keeps a reference: settings must outlive the resolver.
    explicit LinkResolver(const AgentConfig& settings) : m_settings(settings) {}

    // The product id of a language name; 0 means none.
    int ProductId(const std::string& language) const;
    // Whether SetLanguage selects a language of this name: only one with a product id.
    bool Selects(const std::string& language) const;

    // The address rule of OpenLink: an override from the settings for language and key, else
    // domain + "/go?pid=" + product id + "&" + parameter + "&v=" + product version. The product
    // id and the version are asked for only when an address is composed, in that order.
    LinkAddress Resolve(const std::string& language, QNCommon::tagQNProductLinkType kind,
                        const char* name, const std::function<int()>& productId,
                        const std::function<std::string()>& productVersion) const;

private:
    const AgentConfig& m_settings;
};

// Hands an address to the shell as OpenLink does; true when the shell took it. An address
// without a URI scheme is never handed over (the debug assertion, then false).
bool OpenInShell(const std::string& address);

#endif  // VELMORA_PUBLIC_LINKRESOLVER_H

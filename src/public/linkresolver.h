// The rules of the link service over given settings: which language SetLanguage accepts, and
// what a request for a link resolves to. The link manager applies them to its own settings and
// selected language; the tool applies them to the settings it previews.
#ifndef VELMORA_PUBLIC_LINKRESOLVER_H
#define VELMORA_PUBLIC_LINKRESOLVER_H

#include <string>

#include "public/agentconfig.h"
#include "velmora/ILinkManager.h"

// What the rules decide for one request.
enum class LinkOutcome {
    Composed,      // an address composed from the settings, the product id and the version
    Override,      // the settings' own address for the language and key
    Disabled,      // the settings switch the page off with settingsformat::kDisable
    NoCustomName,  // a custom link kind came without a name
};

// Whether OpenLink hands an address of this outcome to the shell.
inline bool OpensAddress(LinkOutcome outcome) {
    return outcome == LinkOutcome::Composed || outcome == LinkOutcome::Override;
}

// What the settings alone decide, before anything about the host is asked.
struct LinkDecision {
    LinkOutcome outcome;
    std::string address;    // Override: the address to open; else empty
    std::string parameter;  // Composed: the link's parameter; else empty
};

struct LinkAddress {
    LinkOutcome outcome;
    std::string address;  // the address to open; empty unless OpensAddress(outcome)
};

class LinkResolver {
public:
    // Keeps a reference: settings must outlive the resolver.
    explicit LinkResolver(const AgentConfig& settings) : m_settings(settings) {}

    // The product id of a language name; 0 means none.
    int ProductId(const std::string& language) const;
    // Whether SetLanguage selects a language of this name: only one with a product id.
    bool Selects(const std::string& language) const;

    // The settings' part of OpenLink's rule: an override for language and key, "Disable", a
    // custom kind without a name, or else an address to compose. Only a Composed decision
    // needs the product id and the version, so a caller asks for them only then.
    LinkDecision Decide(const std::string& language, QNCommon::tagQNProductLinkType kind,
                        const char* name) const;
    // The composed address of a Composed decision (settingsformat::ComposeAddress).
    std::string Compose(const LinkDecision& decision, int productId,
                        const std::string& productVersion) const;
    // Decide, then Compose where it is Composed: for a caller that knows the product id and the
    // version already.
    LinkAddress Resolve(const std::string& language, int productId,
                        const std::string& productVersion, QNCommon::tagQNProductLinkType kind,
                        const char* name) const;

private:
    const AgentConfig& m_settings;
};

// Whether an address starts with a URI scheme and its colon ("https:", "mailto:"); one letter
// before the colon is a drive, not a scheme.
bool HasUriScheme(const std::string& address);

// Hands an address to the shell as OpenLink does; true when the shell took it. An address
// without a URI scheme is never handed over (the debug assertion, then false).
bool OpenInShell(const std::string& address);

#endif  // VELMORA_PUBLIC_LINKRESOLVER_H

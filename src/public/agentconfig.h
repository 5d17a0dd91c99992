// The settings of the link service: read once from QNConfig.json beside the host executable,
// whose payload member holds the encrypted settings document (see settingsformat.h).
#ifndef VELMORA_PUBLIC_AGENTCONFIG_H
#define VELMORA_PUBLIC_AGENTCONFIG_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "public/loadreport.h"
#include "public/textmap.h"

// Everything a load stores.
struct StoredSettings {
    std::string domain;
    bool isSingleProductId = false;
    TextMap<std::int32_t> productIds;
    std::int32_t singleProductId = 0;
    TextMap<TextSpan> customs;
    TextMap<TextSpan> agentAddresses;  // by settingsformat::OverrideKey
    TextMap<TextSpan> homeForShow;
};

class AgentConfig {
public:
    // Initial (empty) settings, then the load of QNConfig.json beside the host executable.
    AgentConfig();

    // The initial (empty) settings, without a load: what a failed load leaves.
    static AgentConfig Empty() noexcept;

    // The same load for a host executable at hostPath: QNConfig.json in its directory.
    static AgentConfig FromHostPath(std::wstring hostPath);
    // The same load from the configuration file at path.
    static AgentConfig FromConfigFile(std::wstring path);
    // The same load from the bytes of a configuration file, touching no file.
    static AgentConfig FromConfigContent(std::string content);
    // Settings read from a plain (decrypted) settings document.
    static AgentConfig FromSettings(std::string settings);

    // The one reader, as FromConfigContent reads, with the report of how far it got. Reads the
    // bytes of a configuration file as the load reads the file: they end at the first Ctrl-Z
    // or NUL, CR LF reads as LF; then the outer document, its payload and the decrypted
    // settings. Adds to the settings; a failure stores nothing.
    LoadReport ReadConfigContentWithReport(std::string content);

    // Reads a plain settings document up to its first NUL, as the decrypted payload is read.
    // Adds to the settings; a text that is not a JSON object with a string domain stores
    // nothing. ReadSettings tells nothing; ReadSettingsWithReport tells how far it got.
    void ReadSettings(std::string text);
    LoadReport ReadSettingsWithReport(std::string text);

    std::string GetDomain() const;
    // The single product id when one is given for all languages, else the language's own
    // id, else 0.
    int GetProductIdByLanguage(std::string language) const;
    // The language's own text, else the fallback text of settingsformat::kBase, else empty.
    std::string GetHomeForShowByLanguage(std::string language) const;
    // The override for language + "_" + key, else the one for key alone, else empty.
    std::string GetAgentAddress(std::string language, std::string key) const;
    // The parameter of the custom link key, else empty.
    std::string GetCustomParameter(std::string key) const;

    const StoredSettings& Stored() const { return m_settings; }

private:
    struct NoLoad {};
    explicit AgentConfig(NoLoad) noexcept;

    void LoadConfig();
    void LoadConfigBesideHost(std::wstring hostPath);
    void LoadConfigFile(std::wstring path);

    StoredSettings m_settings;
};

#endif  // VELMORA_PUBLIC_AGENTCONFIG_H

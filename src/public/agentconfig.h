// The settings of the link service: read once from QNConfig.json beside the host executable,
// whose member "Velmora" holds the encrypted settings document.
#ifndef VELMORA_PUBLIC_AGENTCONFIG_H
#define VELMORA_PUBLIC_AGENTCONFIG_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// The JSON value type of the settings readers, declared as RapidJSON declares it, so that
// users of this header need no RapidJSON headers.
namespace rapidjson {
class CrtAllocator;
template <typename BaseAllocator>
class MemoryPoolAllocator;
template <typename CharType>
struct UTF8;
template <typename Encoding, typename Allocator>
class GenericValue;
}  // namespace rapidjson

class AgentConfig {
public:
    // The largest configuration file that is read; real ones hold tens of kilobytes. A larger
    // file, like anything but a regular file, loads nothing.
    static constexpr std::size_t kMaxConfigFileSize = 16 * 1024 * 1024;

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

    // Reads the bytes of a configuration file as the load reads the file: they end at the
    // first Ctrl-Z or NUL, CR LF reads as LF; then the outer document, its payload and the
    // decrypted settings. Adds to the settings; a failure stores nothing.
    void LoadConfigContent(std::string content);

    // The bytes of a configuration file as the JSON reader sees them: up to the first Ctrl-Z
    // or NUL, with each CR LF read as LF.
    static std::string ReaderText(std::string content);

    // Reads a plain settings document up to its first NUL. Adds to the settings; a text that
    // is not a JSON object with a string "Domain" stores nothing.
    void ReadSettings(std::string text);

    std::string GetDomain() const;
    // The single product id when one is given for all languages, else the language's own
    // id, else 0.
    int GetProductIdByLanguage(std::string language) const;
    // The language's own text, else the "Base" text, else empty.
    std::string GetHomeForShowByLanguage(std::string language) const;
    // The override for language + "_" + key, else the one for key alone, else empty.
    std::string GetAgentAddress(std::string language, std::string key) const;
    // The "Parameter" of the custom link key, else empty.
    std::string GetCustomParameter(std::string key) const;

private:
    using JsonValue =
        rapidjson::GenericValue<rapidjson::UTF8<char>,
                                rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>>;

    struct NoLoad {};
    explicit AgentConfig(NoLoad) noexcept;

    void LoadConfig();
    void LoadConfigBesideHost(std::wstring hostPath);
    void LoadConfigFile(std::wstring path);

    void ReadProductIds(const JsonValue& value);
    void ReadHomeForShow(const JsonValue& value);
    void ReadCustoms(const JsonValue& value);
    void ReadAgent(const JsonValue& value);

    std::string m_domain;
    bool m_isSingleProductId;
    std::map<std::string, std::int32_t> m_productIds;
    std::int32_t m_singleProductId;
    std::map<std::string, std::string> m_customs;
    std::map<std::string, std::string> m_agentAddresses;
    std::map<std::string, std::string> m_homeForShow;
};

#endif  // VELMORA_PUBLIC_AGENTCONFIG_H

// The library's former reader of configuration files and settings documents, kept as an oracle.
#ifndef VELMORA_TESTS_SUPPORT_PREVIOUSREADER_H
#define VELMORA_TESTS_SUPPORT_PREVIOUSREADER_H

#include <cstdint>
#include <map>
#include <string>

#include "rapidjson/fwd.h"

class PreviousAgentConfig {
public:
    void LoadConfigContent(std::string content);
    void ReadSettings(std::string text);

    std::string GetDomain() const;
    int GetProductIdByLanguage(std::string language) const;
    std::string GetHomeForShowByLanguage(std::string language) const;
    std::string GetAgentAddress(std::string language, std::string key) const;
    std::string GetCustomParameter(std::string key) const;

    // What it stored, for comparison.
    std::string m_domain;
    bool m_isSingleProductId = false;
    std::map<std::string, std::int32_t> m_productIds;
    std::int32_t m_singleProductId = 0;
    std::map<std::string, std::string> m_customs;
    std::map<std::string, std::string> m_agentAddresses;
    std::map<std::string, std::string> m_homeForShow;

private:
    using JsonValue = rapidjson::Value;

    void ReadProductIds(const JsonValue& value);
    void ReadHomeForShow(const JsonValue& value);
    void ReadCustoms(const JsonValue& value);
    void ReadAgent(const JsonValue& value);
};

#endif  // VELMORA_TESTS_SUPPORT_PREVIOUSREADER_H

#include "simdjson_peer.h"

#include <simdjson.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "base64_line.h"
#include "reference_peer.h"

// simdjson's DOM, whose parser picks its kernels (AVX2 here) at run time. Its on-demand front end
// is compiled into the caller for the compiler's target, the baseline x86-64 of a Debian build,
// and measured slower on both files; built for AVX2 it was no faster than the DOM either.
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// A text as the library keeps it: up to its first NUL, when the document may hold one.
std::string_view Cut(std::string_view text, bool mayHoldNul) {
    return mayHoldNul ? text.substr(0, text.find('\0')) : text;
}

bool IsInt32(element value) {
    std::int64_t number = 0;
    return value.type() == element_type::INT64 && !value.get_int64().get(number) &&
           number >= std::numeric_limits<std::int32_t>::min() &&
           number <= std::numeric_limits<std::int32_t>::max();
}

// The key and the value of a custom link or an override: the first member of each name, both
// strings; false when the element is no such object.
bool ReadElement(element entry, std::string_view valueName, bool mayHoldNul, std::string_view* key,
                 std::string_view* value) {
    object members;
    if (entry.get_object().get(members)) {
        return false;
    }
    bool hasKey = false;
    bool hasValue = false;
    bool isKeyText = false;
    bool isValueText = false;
    for (const auto member : members) {
        if (!hasKey && member.key == "key") {
            hasKey = true;
            isKeyText = !member.value.get_string().get(*key);
        } else if (!hasValue && member.key == valueName) {
            hasValue = true;
            isValueText = !member.value.get_string().get(*value);
        }
    }
    *key = Cut(*key, mayHoldNul);
    *value = Cut(*value, mayHoldNul);
    return isKeyText && isValueText;
}

// The first top-level members of the names the library reads.
struct Sections {
    element domain, productIds, homeForShow, customs, agent;
    bool hasDomain = false, hasProductIds = false, hasHomeForShow = false, hasCustoms = false,
         hasAgent = false;
};

Sections FindSections(object root) {
    Sections sections;
    for (const auto member : root) {
        const std::string_view name = member.key;
        const auto take = [&](bool* has, element* section) {
            if (!*has) {
                *has = true;
                *section = member.value;
            }
        };
        if (name == "Domain") {
            take(&sections.hasDomain, &sections.domain);
        } else if (name == "ProdutctIds") {
            take(&sections.hasProductIds, &sections.productIds);
        } else if (name == "HomeForShow") {
            take(&sections.hasHomeForShow, &sections.homeForShow);
        } else if (name == "Customs") {
            take(&sections.hasCustoms, &sections.customs);
        } else if (name == "Agent") {
            take(&sections.hasAgent, &sections.agent);
        }
    }
    return sections;
}

void StoreProductIds(element ids, bool mayHoldNul, SimdjsonSettings* settings) {
    object languages;
    if (!ids.get_object().get(languages)) {
        settings->productIds.Reserve(languages.size(), 0);
        for (const auto member : languages) {
            if (IsInt32(member.value)) {
                settings->productIds.Set(Cut(member.key, mayHoldNul),
                                         static_cast<std::int32_t>(member.value.get_int64()));
            }
        }
    } else if (IsInt32(ids)) {
        settings->isSingleProductId = true;
        settings->singleProductId = static_cast<std::int32_t>(ids.get_int64());
    }
}

void StoreHomeForShow(element homes, bool mayHoldNul, SimdjsonSettings* settings) {
    object languages;
    if (homes.get_object().get(languages)) {
        return;
    }
    settings->homeForShow.Reserve(languages.size(), 0);
    for (const auto member : languages) {
        std::string_view text;
        if (!member.value.get_string().get(text)) {
            auto& map = settings->homeForShow;
            map.Set(Cut(member.key, mayHoldNul), map.Keep(Cut(text, mayHoldNul)));
        }
    }
}

void StoreCustoms(element customs, bool mayHoldNul, SimdjsonSettings* settings) {
    simdjson::dom::array links;
    if (customs.get_array().get(links)) {
        return;
    }
    settings->customs.Reserve(links.size(), 0);
    for (const element link : links) {
        std::string_view key;
        std::string_view parameter;
        if (ReadElement(link, "Parameter", mayHoldNul, &key, &parameter)) {
            settings->customs.Set(key, settings->customs.Keep(parameter));
        }
    }
}

void StoreAgent(element agent, bool mayHoldNul, std::size_t nSettings, SimdjsonSettings* settings) {
    object languages;
    if (agent.get_object().get(languages)) {
        return;
    }
    std::size_t nOverrides = 0;
    for (const auto member : languages) {
        simdjson::dom::array overrides;
        nOverrides += member.value.get_array().get(overrides) ? 0 : overrides.size();
    }
    // The overrides fill most of the document: its size is a fair guess at their texts'.
    settings->agentAddresses.Reserve(nOverrides, nSettings);
    std::string storedKey;
    for (const auto member : languages) {
        simdjson::dom::array overrides;
        if (member.value.get_array().get(overrides)) {
            continue;
        }
        const std::string_view language = Cut(member.key, mayHoldNul);
        for (const element entry : overrides) {
            std::string_view key;
            std::string_view address;
            if (!ReadElement(entry, "address", mayHoldNul, &key, &address)) {
                continue;
            }
            // The overrides of "Base" serve every language: they are stored under the key alone.
            if (language == "Base") {
                storedKey.assign(key);
            } else {
                storedKey.assign(language).append(1, '_').append(key);
            }
            auto& map = settings->agentAddresses;
            map.Set(storedKey, map.Keep(address));
        }
    }
}

bool StoreSettings(element document, bool mayHoldNul, std::size_t nSettings,
                   SimdjsonSettings* settings) {
    object root;
    if (document.get_object().get(root)) {
        return false;
    }
    const Sections sections = FindSections(root);
    std::string_view domain;
    if (!sections.hasDomain || sections.domain.get_string().get(domain)) {
        return false;
    }
    settings->domain.assign(Cut(domain, true));
    if (sections.hasProductIds) {
        StoreProductIds(sections.productIds, mayHoldNul, settings);
    }
    if (sections.hasHomeForShow) {
        StoreHomeForShow(sections.homeForShow, mayHoldNul, settings);
    }
    if (sections.hasCustoms) {
        StoreCustoms(sections.customs, mayHoldNul, settings);
    }
    if (sections.hasAgent) {
        StoreAgent(sections.agent, mayHoldNul, nSettings, settings);
    }
    return true;
}

// The payload member's text, up to its first NUL: the first member of that name, a string.
bool FindPayload(element document, std::string_view* payload) {
    object root;
    if (document.get_object().get(root)) {
        return false;
    }
    for (const auto member : root) {
        if (member.key == "Velmora") {
            if (member.value.get_string().get(*payload)) {
                return false;
            }
            *payload = Cut(*payload, true);
            return true;
        }
    }
    return false;
}

}  // namespace

bool SimdjsonLoad(const std::filesystem::path& path, SimdjsonSettings* settings) {
    std::string strFile;
    std::size_t nFile = 0;
    if (!ReadConfigFile(path, simdjson::SIMDJSON_PADDING, &strFile, &nFile)) {
        return false;
    }
    // One parser for both documents: the second reuses the first one's buffers.
    simdjson::dom::parser parser;
    element outer;
    std::string_view payload;
    if (parser.parse(strFile.data(), nFile, false).get(outer) || !FindPayload(outer, &payload)) {
        return false;
    }
    // The cipher text is decrypted where it is decoded, and the settings parsed there: room for
    // the decoder's stores and simdjson's padding, uninitialised.
    const std::size_t nRoom = base64line::DecodedRoom(payload.size()) + simdjson::SIMDJSON_PADDING;
    const std::unique_ptr<char[]> buffer(new char[nRoom]);
    auto* pBytes = reinterpret_cast<unsigned char*>(buffer.get());
    std::size_t nCipher = 0;
    std::size_t nPlain = 0;
    if (!base64line::Decode(payload.data(), payload.size(), pBytes, &nCipher) ||
        !DecryptPayloadInPlace(pBytes, nCipher, &nPlain)) {
        return false;
    }
    std::memset(pBytes + nPlain, 0, simdjson::SIMDJSON_PADDING);
    // Only the escape "\u0000" puts a NUL into a string; without one no text needs its cut.
    const bool mayHoldNul =
        std::string_view(buffer.get(), nPlain).find("\\u0000") != std::string_view::npos;
    element document;
    return !parser.parse(buffer.get(), nPlain, false).get(document) &&
           StoreSettings(document, mayHoldNul, nPlain, settings);
}

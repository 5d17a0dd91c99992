#include "reference_peer.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "public/settingsformat.h"
#include "rapidjson/document.h"
#include "velmora/payloadsettings.h"

namespace {

struct EvpCipherContext {
    EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
    ~EvpCipherContext() { EVP_CIPHER_CTX_free(p); }
};

const rapidjson::Value* FindMember(const rapidjson::Value& object, const char* szName) {
    const auto itMember = object.FindMember(szName);
    return itMember != object.MemberEnd() ? &itMember->value : nullptr;
}

// The string member's text: false when the element is no object, or the member is missing or
// no string.
bool FindText(const rapidjson::Value& element, const char* szName, const char** pszText) {
    if (!element.IsObject()) {
        return false;
    }
    const rapidjson::Value* value = FindMember(element, szName);
    if (value == nullptr || !value->IsString()) {
        return false;
    }
    *pszText = value->GetString();
    return true;
}

// The payload's cipher bytes: EVP_DecodeBlock counts the padding characters as zero bytes.
// The buffer keeps a block of room beyond them for the decryption in place.
bool DecodePayload(const rapidjson::Value& payload, std::string* cipher, int* nCipher) {
    const char* pText = payload.GetString();
    const int nText = static_cast<int>(payload.GetStringLength());
    cipher->resize(static_cast<std::size_t>(nText) / 4 * 3 + 16);
    *nCipher = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&(*cipher)[0]),
                               reinterpret_cast<const unsigned char*>(pText), nText);
    for (int i = nText - 1; *nCipher > 0 && i >= nText - 2 && pText[i] == '='; --i) {
        --*nCipher;
    }
    return *nCipher > 0;
}

// Stores what the library stores, and skips what it skips: entries of the wrong type, custom
// links and overrides that are no object or lack a string key or value.
void StoreSettings(const rapidjson::Value& doc, ReferenceSettings* settings) {
    if (const rapidjson::Value* ids = FindMember(doc, "ProdutctIds")) {
        if (ids->IsObject()) {
            for (const auto& member : ids->GetObject()) {
                if (member.value.IsInt()) {
                    settings->productIds[member.name.GetString()] = member.value.GetInt();
                }
            }
        } else if (ids->IsInt()) {
            settings->isSingleProductId = true;
            settings->singleProductId = ids->GetInt();
        }
    }
    const rapidjson::Value* homes = FindMember(doc, "HomeForShow");
    if (homes != nullptr && homes->IsObject()) {
        for (const auto& member : homes->GetObject()) {
            if (member.value.IsString()) {
                settings->homeForShow[member.name.GetString()] = member.value.GetString();
            }
        }
    }
    const rapidjson::Value* customs = FindMember(doc, "Customs");
    if (customs != nullptr && customs->IsArray()) {
        for (const auto& custom : customs->GetArray()) {
            const char* szKey = nullptr;
            const char* szParameter = nullptr;
            if (FindText(custom, "key", &szKey) && FindText(custom, "Parameter", &szParameter)) {
                settings->customs[szKey] = szParameter;
            }
        }
    }
    const rapidjson::Value* agent = FindMember(doc, "Agent");
    if (agent != nullptr && agent->IsObject()) {
        for (const auto& member : agent->GetObject()) {
            if (!member.value.IsArray()) {
                continue;
            }
            // The overrides of "Base" serve every language: they are stored under the key alone.
            const std::string strPrefix = std::strcmp(member.name.GetString(), "Base") == 0
                                              ? std::string()
                                              : std::string(member.name.GetString()) + "_";
            for (const auto& entry : member.value.GetArray()) {
                const char* szKey = nullptr;
                const char* szAddress = nullptr;
                if (FindText(entry, "key", &szKey) && FindText(entry, "address", &szAddress)) {
                    settings->agentAddresses[strPrefix + szKey] = szAddress;
                }
            }
        }
    }
}

}  // namespace

bool ReadConfigFile(const std::filesystem::path& path, std::size_t nSlack, std::string* content,
                    std::size_t* nContent) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status = {};
    bool isRead = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                  static_cast<std::uint64_t>(status.st_size) <= settingsformat::kMaxConfigFileSize;
    if (isRead) {
        *nContent = static_cast<std::size_t>(status.st_size);
        content->resize(*nContent + nSlack);
        std::size_t nRead = 0;
        while (isRead && nRead < *nContent) {
            const ssize_t nChunk = read(fd, &(*content)[nRead], *nContent - nRead);
            isRead = nChunk > 0;
            nRead += isRead ? static_cast<std::size_t>(nChunk) : 0;
        }
    }
    close(fd);
    return isRead;
}

const EVP_CIPHER* AesCbcCipher() {
    static EVP_CIPHER* const kCipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    return kCipher;
}

bool DecryptPayloadInPlace(unsigned char* pBytes, std::size_t nCipher, std::size_t* nPlain) {
    unsigned char key[16] = {};
    unsigned char iv[16] = {};
    std::memcpy(key, kPayloadKey, std::min<std::size_t>(16, std::strlen(kPayloadKey)));
    std::memcpy(iv, kPayloadIv, std::min<std::size_t>(16, std::strlen(kPayloadIv)));
    EvpCipherContext context;
    int nUpdate = 0;
    int nFinal = 0;
    if (EVP_DecryptInit_ex(context.p, AesCbcCipher(), nullptr, key, iv) != 1 ||
        EVP_DecryptUpdate(context.p, pBytes, &nUpdate, pBytes, static_cast<int>(nCipher)) != 1 ||
        EVP_DecryptFinal_ex(context.p, pBytes + nUpdate, &nFinal) != 1) {
        return false;
    }
    *nPlain = static_cast<std::size_t>(nUpdate + nFinal);
    return true;
}

// What a careful user would write with OpenSSL and RapidJSON: read the file once by its size,
// parse it in place, decode the payload into one buffer and decrypt it there, parse the
// settings in place and store them, checking the same types the library checks.
bool ReferenceLoad(const std::filesystem::path& path, ReferenceSettings* settings) {
    std::string strFile;
    std::size_t nFile = 0;
    if (!ReadConfigFile(path, 0, &strFile, &nFile)) {
        return false;
    }
    rapidjson::Document outer;
    outer.ParseInsitu(&strFile[0]);
    const rapidjson::Value* payload = nullptr;
    if (outer.HasParseError() || !outer.IsObject() ||
        (payload = FindMember(outer, "Velmora")) == nullptr || !payload->IsString()) {
        return false;
    }
    std::string strSettings;
    int nCipher = 0;
    std::size_t nPlain = 0;
    if (!DecodePayload(*payload, &strSettings, &nCipher) ||
        !DecryptPayloadInPlace(reinterpret_cast<unsigned char*>(&strSettings[0]),
                               static_cast<std::size_t>(nCipher), &nPlain)) {
        return false;
    }
    strSettings.resize(nPlain);
    rapidjson::Document doc;
    doc.ParseInsitu(&strSettings[0]);
    const rapidjson::Value* domain = nullptr;
    if (doc.HasParseError() || !doc.IsObject() || (domain = FindMember(doc, "Domain")) == nullptr ||
        !domain->IsString()) {
        return false;
    }
    settings->domain = domain->GetString();
    StoreSettings(doc, settings);
    return true;
}

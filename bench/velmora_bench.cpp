// Side-by-side benchmarks of the library's crypto, codec and configuration load against
// OpenSSL (and RapidJSON or simdjson for the load's peers), over the same buffers in the same
// run; bench/run pairs them up. Names: "<pair>/ours" and "<pair>/peer", "<pair>/peer-simdjson"
// and so on for further peers; growth figures are "growth/<name>/<size>" at two sizes, such as
// 1MiB and 4MiB, 1MiB and 256MiB, or 10k and 40k findings.
#define OPENSSL_SUPPRESS_DEPRECATED  // AES_set_*_key: OpenSSL's own key setup, without EVP
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <openssl/aes.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base64_line.h"
#include "check.h"
#include "crypto/aes.h"
#include "crypto/aesengine.h"
#include "crypto/aesmodes.h"
#include "crypto/base64.h"
#include "crypto/base64engine.h"
#include "crypto/md5.h"
#include "crypto/payloadcipher.h"
#include "crypto/sha1.h"
#include "crypto/siphash.h"
#include "findingsreport.h"
#include "firstcall_bench.h"
#include "public/agentconfig.h"
#include "public/linkmanager.h"
#include "public/settingsformat.h"
#include "public/textconversion.h"
#include "public/util/common.h"
#include "reference_peer.h"
#include "simdjson_peer.h"
#include "spawn_bench.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t kCipherBytes = 16 * 1024;
constexpr std::size_t kDigestBytes = 16 * 1024;
constexpr std::size_t kBase64Bytes = 64 * 1024;
constexpr std::size_t kMiB = 1024 * 1024;

Bytes RandomBytes(std::size_t nSize, std::uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes bytes(nSize);
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(generator());
    }
    return bytes;
}

const Bytes& Key() {
    static const Bytes kKey = RandomBytes(32, 1);
    return kKey;
}

const Bytes& Iv() {
    static const Bytes kIv = RandomBytes(16, 2);
    return kIv;
}

const Bytes& CipherInput() {
    static const Bytes kInput = RandomBytes(kCipherBytes, 3);
    return kInput;
}

struct EvpCipherContext {
    EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
    ~EvpCipherContext() { EVP_CIPHER_CTX_free(p); }
};

// --- AES-128-CBC over 16 KiB, padding none: one reset and one update per pass. ---

void CbcOurs(benchmark::State& state, bool bEncrypt) {
    AesContext context;
    std::memset(&context, 0, sizeof context);
    AesInitContext(AesModeCbc, AesPaddingNone, Iv().data(), &context);
    if (bEncrypt) {
        AesSetEncryptKey(Key().data(), 16, &context);
    } else {
        AesSetDecryptKey(Key().data(), 16, &context);
    }
    Bytes output(kCipherBytes + 16);
    for (auto _ : state) {
        unsigned nUpdate = 0;
        unsigned nFinal = 0;
        if (bEncrypt) {
            AesEncryptReset(&context);
            AesEncryptUpdate(&context, CipherInput().data(), kCipherBytes, output.data(), &nUpdate);
            AesEncryptFinal(&context, output.data() + nUpdate, &nFinal);
        } else {
            AesDecryptReset(&context);
            AesDecryptUpdate(&context, CipherInput().data(), kCipherBytes, output.data(), &nUpdate);
            AesDecryptFinal(&context, output.data() + nUpdate, &nFinal);
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCipherBytes));
}

void CbcOpenSsl(benchmark::State& state, bool bEncrypt) {
    EvpCipherContext context;
    EVP_CipherInit_ex(context.p, EVP_aes_128_cbc(), nullptr, Key().data(), Iv().data(),
                      bEncrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(context.p, 0);
    Bytes output(kCipherBytes + 16);
    for (auto _ : state) {
        int nUpdate = 0;
        int nFinal = 0;
        EVP_CipherInit_ex(context.p, nullptr, nullptr, nullptr, Iv().data(), -1);
        EVP_CipherUpdate(context.p, output.data(), &nUpdate, CipherInput().data(),
                         static_cast<int>(kCipherBytes));
        EVP_CipherFinal_ex(context.p, output.data() + nUpdate, &nFinal);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCipherBytes));
}

// --- AES-256 key setup, each direction. ---

void KeySetupOurs(benchmark::State& state, bool bEncrypt) {
    AesContext context;
    std::memset(&context, 0, sizeof context);
    for (auto _ : state) {
        if (bEncrypt) {
            AesSetEncryptKey(Key().data(), 32, &context);
        } else {
            AesSetDecryptKey(Key().data(), 32, &context);
        }
        benchmark::DoNotOptimize(&context);
        benchmark::ClobberMemory();
    }
}

void KeySetupOpenSsl(benchmark::State& state, bool bEncrypt) {
    AES_KEY key;
    for (auto _ : state) {
        if (bEncrypt) {
            AES_set_encrypt_key(Key().data(), 256, &key);
        } else {
            AES_set_decrypt_key(Key().data(), 256, &key);
        }
        benchmark::DoNotOptimize(&key);
        benchmark::ClobberMemory();
    }
}

// --- Base64 decoding of 64 KiB of bytes, in one line or in lines of 76 characters. ---

const std::string& Base64Text(bool bLines) {
    static const std::string kText = [] {
        const Bytes bytes = RandomBytes(kBase64Bytes, 4);
        return Base64EncodeText(std::string(bytes.begin(), bytes.end()));
    }();
    static const std::string kLines = [] {
        std::string text;
        for (std::size_t i = 0; i < kText.size(); i += 76) {
            text += kText.substr(i, 76) + "\r\n";
        }
        return text;
    }();
    return bLines ? kLines : kText;
}

void Base64Ours(benchmark::State& state, bool bLines) {
    const std::string& strText = Base64Text(bLines);
    for (auto _ : state) {
        std::string strBytes = Base64DecodeText(strText);
        benchmark::DoNotOptimize(strBytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * strText.size()));
}

// EVP_DecodeBlock takes one block of text without breaks, so text in lines is decoded line
// by line, as a caller of it would do.
void Base64OpenSsl(benchmark::State& state, bool bLines) {
    const std::string& strText = Base64Text(bLines);
    const auto* pText = reinterpret_cast<const unsigned char*>(strText.data());
    for (auto _ : state) {
        std::string strBytes(strText.size() / 4 * 3 + 3, '\0');
        auto* pOut = reinterpret_cast<unsigned char*>(&strBytes[0]);
        std::size_t nOut = 0;
        if (!bLines) {
            nOut = static_cast<std::size_t>(
                EVP_DecodeBlock(pOut, pText, static_cast<int>(strText.size())));
        } else {
            for (std::size_t offset = 0; offset < strText.size(); offset += 78) {
                const std::size_t nLine = std::min<std::size_t>(76, strText.size() - offset - 2);
                nOut += static_cast<std::size_t>(
                    EVP_DecodeBlock(pOut + nOut, pText + offset, static_cast<int>(nLine)));
            }
        }
        strBytes.resize(nOut);
        benchmark::DoNotOptimize(strBytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * strText.size()));
}

// The simdjson peer's own decoder (AVX2 where the processor has it) over the text in one line.
void Base64LineDecoder(benchmark::State& state) {
    const std::string& strText = Base64Text(false);
    for (auto _ : state) {
        std::string strBytes(base64line::DecodedRoom(strText.size()), '\0');
        std::size_t nBytes = 0;
        base64line::Decode(strText.data(), strText.size(),
                           reinterpret_cast<unsigned char*>(&strBytes[0]), &nBytes);
        strBytes.resize(nBytes);
        benchmark::DoNotOptimize(strBytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * strText.size()));
}

// --- Digests of 16 KiB. ---

const Bytes& DigestInput() {
    static const Bytes kInput = RandomBytes(kDigestBytes, 5);
    return kInput;
}

void Md5Ours(benchmark::State& state) {
    MD5 md5;
    char digest[16];
    for (auto _ : state) {
        md5.Update(reinterpret_cast<const char*>(DigestInput().data()), kDigestBytes);
        md5.Final(digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDigestBytes));
}

void Sha1Ours(benchmark::State& state) {
    unsigned char digest[20];
    for (auto _ : state) {
        Sha1Digest(DigestInput().data(), static_cast<int>(kDigestBytes), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDigestBytes));
}

void DigestOpenSsl(benchmark::State& state, const EVP_MD* (*md)()) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned nDigest = 0;
    for (auto _ : state) {
        EVP_Digest(DigestInput().data(), kDigestBytes, digest, &nDigest, md(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDigestBytes));
}

// --- The first call: QNConfig.json from disk to stored settings. ---

// The shape of a realistic settings document: every language has a product id, a HomeForShow
// text and an override of each built-in page, plus overrides of the first custom links.
struct SettingsShape {
    int nLanguages;
    int nCustoms;
    int nCustomOverrides;  // per language
};

// About 30 KB: 40 languages, 20 custom links.
constexpr SettingsShape kSmallSettings = {40, 20, 0};
// Ten times the bytes: 100 languages, each also overriding 32 of 200 custom links.
constexpr SettingsShape kLargeSettings = {100, 200, 32};

// Language names as Windows reports them in English.
const char* const kLanguages[] = {
    "Arabic",     "Bulgarian",  "Catalan",     "Chinese",    "Czech",         "Danish",
    "German",     "Greek",      "English",     "Spanish",    "Finnish",       "French",
    "Hebrew",     "Hungarian",  "Icelandic",   "Italian",    "Japanese",      "Korean",
    "Dutch",      "Norwegian",  "Polish",      "Portuguese", "Romanian",      "Russian",
    "Croatian",   "Slovak",     "Albanian",    "Swedish",    "Thai",          "Turkish",
    "Urdu",       "Indonesian", "Ukrainian",   "Belarusian", "Slovenian",     "Estonian",
    "Latvian",    "Lithuanian", "Vietnamese",  "Persian",    "Hindi",         "Bengali",
    "Tamil",      "Telugu",     "Marathi",     "Gujarati",   "Kannada",       "Malayalam",
    "Punjabi",    "Nepali",     "Sinhala",     "Khmer",      "Lao",           "Mongolian",
    "Georgian",   "Armenian",   "Azerbaijani", "Kazakh",     "Uzbek",         "Kyrgyz",
    "Tajik",      "Turkmen",    "Tatar",       "Bashkir",    "Basque",        "Galician",
    "Welsh",      "Irish",      "Breton",      "Corsican",   "Luxembourgish", "Maltese",
    "Macedonian", "Serbian",    "Bosnian",     "Afrikaans",  "Swahili",       "Zulu",
    "Xhosa",      "Yoruba",     "Igbo",        "Hausa",      "Amharic",       "Somali",
    "Malay",      "Filipino",   "Tibetan",     "Uyghur",     "Pashto",        "Sindhi",
    "Odia",       "Assamese",   "Konkani",     "Maori",      "Faroese",       "Frisian",
    "Romansh",    "Quechua",    "Greenlandic", "Kinyarwanda"};
static_assert(kLargeSettings.nLanguages <= static_cast<int>(sizeof kLanguages / sizeof *kLanguages),
              "every language of a document has a name");

std::string RealisticSettings(const SettingsShape& shape) {
    static const char* const kKeys[] = {"Installed",  "Updated", "Home",    "Product",       "Buy",
                                        "Registered", "Guide",   "SUpport", "CustomerCenter"};
    std::ostringstream ids, homes, agent, customs;
    for (int nLanguage = 0; nLanguage < shape.nLanguages; ++nLanguage) {
        const std::string strLanguage = kLanguages[nLanguage];
        ids << (nLanguage ? "," : "") << "\n    \"" << strLanguage << "\": " << 1000 + nLanguage;
        homes << (nLanguage ? "," : "") << "\n    \"" << strLanguage
              << "\": \"https://www.example.com/" << nLanguage << "/start\"";
        agent << (nLanguage ? "," : "") << "\n    \"" << strLanguage << "\": [";
        for (int k = 0; k < 9; ++k) {
            agent << (k ? ", " : "") << "{\"key\": \"" << kKeys[k]
                  << "\", \"address\": \"https://www.example.com/l" << nLanguage << "/" << kKeys[k]
                  << "\"}";
        }
        for (int c = 0; c < shape.nCustomOverrides; ++c) {
            agent << ", {\"key\": \"Custom" << c << "\", \"address\": \"https://www.example.com/l"
                  << nLanguage << "/c" << c << "\"}";
        }
        agent << "]";
    }
    for (int i = 0; i < shape.nCustoms; ++i) {
        customs << (i ? "," : "") << "\n    {\"key\": \"Custom" << i
                << "\", \"Parameter\": \"a=custom&n=" << i << "\"}";
    }
    return "{\n  \"Domain\": \"https://www.example.com\",\n  \"ProdutctIds\": {" + ids.str() +
           "\n  },\n  \"HomeForShow\": {" + homes.str() + "\n  },\n  \"Customs\": [" +
           customs.str() + "\n  ],\n  \"Agent\": {" + agent.str() + "\n  }\n}\n";
}

// QNConfig.json with one such document, in a directory of its own beside a host that need not
// exist.
struct ConfigCase {
    std::filesystem::path configPath;
    std::filesystem::path hostPath;
    std::size_t nSettingsBytes = 0;

    ConfigCase(const std::filesystem::path& directory, const SettingsShape& shape) {
        std::filesystem::create_directory(directory);
        configPath = directory / "QNConfig.json";
        hostPath = directory / "host";
        const std::string strSettings = RealisticSettings(shape);
        nSettingsBytes = strSettings.size();
        std::ofstream(configPath, std::ios::binary)
            << "{\n  \"Velmora\": \"" << EncryptText(strSettings) << "\"\n}\n";
    }
};

// Both configuration files, and the sparse hosts below, in one directory removed at exit.
struct ConfigFixture {
    std::filesystem::path directory;
    ConfigCase small;
    ConfigCase large;

    ConfigFixture()
        : directory(MakeDirectory()),
          small(directory / "small", kSmallSettings),
          large(directory / "large", kLargeSettings) {}
    ~ConfigFixture() { std::filesystem::remove_all(directory); }

    static std::filesystem::path MakeDirectory() {
        char szTemplate[] = "/tmp/velmora-bench-XXXXXX";
        return mkdtemp(szTemplate);
    }
};

const ConfigFixture& Fixture() {
    static const ConfigFixture kFixture;
    return kFixture;
}

// What the first GetLinkManagerObj constructs, for a given host path.
void ConfigLoadOurs(benchmark::State& state, const ConfigCase* configCase) {
    const std::wstring wsHost = configCase->hostPath.wstring();
    if (AgentConfig::FromHostPath(wsHost).GetDomain().empty()) {
        state.SkipWithError("the library stores no settings from the file");
        return;
    }
    for (auto _ : state) {
        LinkManager manager(AgentConfig::FromHostPath(wsHost));
        benchmark::DoNotOptimize(&manager);
    }
}

// A stored map as an ordered one, to compare it with the peer's.
std::map<std::string, int> OrderedMapOf(const TextMap<std::int32_t>& ids) {
    std::map<std::string, int> ordered;
    ids.ForEach([&](std::string_view key, std::int32_t id) { ordered.emplace(key, id); });
    return ordered;
}

std::map<std::string, std::string> OrderedMapOf(const TextMap<TextSpan>& texts) {
    std::map<std::string, std::string> ordered;
    texts.ForEach(
        [&](std::string_view key, TextSpan span) { ordered.emplace(key, texts.View(span)); });
    return ordered;
}

// Both sides must store the same settings, or the pair would not measure the same work.
bool SameSettings(const StoredSettings& ours, const ReferenceSettings& peer) {
    return ours.domain == peer.domain && ours.isSingleProductId == peer.isSingleProductId &&
           ours.singleProductId == peer.singleProductId &&
           OrderedMapOf(ours.productIds) == peer.productIds &&
           OrderedMapOf(ours.homeForShow) == peer.homeForShow &&
           OrderedMapOf(ours.customs) == peer.customs &&
           OrderedMapOf(ours.agentAddresses) == peer.agentAddresses;
}

void ConfigLoadReference(benchmark::State& state, const ConfigCase* configCase) {
    ReferenceSettings expected;
    if (!ReferenceLoad(configCase->configPath, &expected) ||
        !SameSettings(AgentConfig::FromHostPath(configCase->hostPath.wstring()).Stored(),
                      expected)) {
        state.SkipWithError("the reference pipeline does not store what the library stores");
        return;
    }
    for (auto _ : state) {
        ReferenceSettings settings;
        ReferenceLoad(configCase->configPath, &settings);
        benchmark::DoNotOptimize(&settings);
    }
}

// The simdjson peer's settings in the reference's ordered containers.
ReferenceSettings OrderedSettingsOf(const SimdjsonSettings& flat) {
    ReferenceSettings ordered;
    ordered.domain = flat.domain;
    ordered.isSingleProductId = flat.isSingleProductId;
    ordered.singleProductId = flat.singleProductId;
    flat.productIds.ForEach(
        [&](std::string_view key, std::int32_t id) { ordered.productIds.emplace(key, id); });
    const auto copyTexts = [](const flatmap::FlatTextMap<flatmap::TextRef>& texts,
                              std::map<std::string, std::string>* into) {
        texts.ForEach([&](std::string_view key, flatmap::TextRef text) {
            into->emplace(key, texts.View(text));
        });
    };
    copyTexts(flat.homeForShow, &ordered.homeForShow);
    copyTexts(flat.customs, &ordered.customs);
    copyTexts(flat.agentAddresses, &ordered.agentAddresses);
    return ordered;
}

// EVP_DecodeBlock's bytes of a line, the padding not counted; empty when it rejects the line.
std::string EvpDecodedLine(const std::string& strText) {
    std::string strBytes(strText.size() / 4 * 3 + 3, '\0');
    int nBytes = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&strBytes[0]),
                                 reinterpret_cast<const unsigned char*>(strText.data()),
                                 static_cast<int>(strText.size()));
    for (std::size_t i = strText.size();
         nBytes > 0 && i > strText.size() - 2 && strText[i - 1] == '='; --i) {
        --nBytes;
    }
    strBytes.resize(nBytes > 0 ? static_cast<std::size_t>(nBytes) : 0);
    return strBytes;
}

bool IsBase64Letter(int byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '+' || byte == '/';
}

using Base64LineDecode = bool (*)(const char*, std::size_t, unsigned char*, std::size_t*);

// The decoder's bytes of a line, or nothing when it rejects the line.
bool DecodeLine(Base64LineDecode decode, const std::string& strText, std::string* bytes) {
    std::string strOut(base64line::DecodedRoom(strText.size()), '\0');
    std::size_t nOut = 0;
    if (!decode(strText.data(), strText.size(), reinterpret_cast<unsigned char*>(&strOut[0]),
                &nOut)) {
        return false;
    }
    strOut.resize(nOut);
    *bytes = strOut;
    return true;
}

// The simdjson peer's own parts against their oracles: its Base64 decoder, on both paths,
// against EVP_DecodeBlock over lines of every length up to 300 bytes, and with every byte
// outside the alphabet in each of the places where the AVX2 loop and the scalar tail look;
// and "=" before the last quad rejected; its SipHash-2-4 against the library's. Null when they
// agree, else what differs.
const char* SimdjsonPeerPartsDisagree() {
    for (const Base64LineDecode decode : {&base64line::Decode, &base64line::DecodeScalar}) {
        for (std::size_t nBytes = 1; nBytes <= 300; ++nBytes) {
            const Bytes bytes = RandomBytes(nBytes, static_cast<std::uint32_t>(100 + nBytes));
            const std::string strText = Base64EncodeText(std::string(bytes.begin(), bytes.end()));
            std::string strDecoded;
            if (!DecodeLine(decode, strText, &strDecoded) ||
                strDecoded != std::string(bytes.begin(), bytes.end()) ||
                strDecoded != EvpDecodedLine(strText)) {
                return "the Base64 decoder does not decode what EVP_DecodeBlock decodes";
            }
        }
        const Bytes bytes = RandomBytes(96, 7);
        const std::string strText = Base64EncodeText(std::string(bytes.begin(), bytes.end()));
        for (int byte = 0; byte < 256; ++byte) {
            // EVP_DecodeBlock reads "=" anywhere as zero bits; the decoder takes it only as the
            // padding in the last two places.
            if (IsBase64Letter(byte) || byte == '=') {
                continue;
            }
            for (const std::size_t place : {std::size_t(0), std::size_t(17), std::size_t(31),
                                            std::size_t(64), std::size_t(126)}) {
                std::string strBad = strText;
                strBad[place] = static_cast<char>(byte);
                std::string strDecoded;
                if (DecodeLine(decode, strBad, &strDecoded) || !EvpDecodedLine(strBad).empty()) {
                    return "the Base64 decoder takes a line that EVP_DecodeBlock rejects";
                }
            }
        }
        std::string strPadded = strText;
        strPadded[64] = '=';
        std::string strDecoded;
        if (DecodeLine(decode, strPadded, &strDecoded)) {
            return "the Base64 decoder takes padding before the last quad";
        }
    }
    const unsigned char* pKey = Key().data();
    const Bytes message = RandomBytes(64, 8);
    for (std::size_t nLength = 0; nLength <= message.size(); ++nLength) {
        if (flatmap::SipHash24(pKey, message.data(), nLength) !=
            crypto::SipHash24(pKey, message.data(), nLength)) {
            return "the flat maps' SipHash-2-4 differs from the library's";
        }
    }
    return nullptr;
}

void ConfigLoadSimdjson(benchmark::State& state, const ConfigCase* configCase) {
    SimdjsonSettings expected;
    if (const char* szDisagreement = SimdjsonPeerPartsDisagree()) {
        state.SkipWithError(szDisagreement);
        return;
    }
    if (!SimdjsonLoad(configCase->configPath, &expected) ||
        !SameSettings(AgentConfig::FromHostPath(configCase->hostPath.wstring()).Stored(),
                      OrderedSettingsOf(expected))) {
        state.SkipWithError("the simdjson pipeline does not store what the library stores");
        return;
    }
    for (auto _ : state) {
        SimdjsonSettings settings;
        SimdjsonLoad(configCase->configPath, &settings);
        benchmark::DoNotOptimize(&settings);
    }
}

// --- Growth with the input size. ---

void Utf8ToWideGrowth(benchmark::State& state, std::size_t nSize) {
    std::string strText;
    while (strText.size() + 5 <= nSize) {
        strText += "ab\xE2\x80\xA8";  // two letters and U+2028
    }
    strText.resize(nSize, 'x');
    for (auto _ : state) {
        std::wstring wsText = Utf8ToWide(strText);
        benchmark::DoNotOptimize(wsText.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * nSize));
}

void Base64DecodeGrowth(benchmark::State& state, std::size_t nSize) {
    const Bytes bytes = RandomBytes(nSize / 4 * 3, 6);
    const std::string strText = Base64EncodeText(std::string(bytes.begin(), bytes.end()));
    for (auto _ : state) {
        std::string strBytes = Base64DecodeText(strText);
        benchmark::DoNotOptimize(strBytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * nSize));
}

// --- The checker's growth with the number of findings. ---

// A settings document with one finding per line: language names Windows does not report.
std::string SettingsWithFindings(int nFindings) {
    std::string strSettings =
        "{\n  \"Domain\": \"https://www.example.com\",\n  \"ProdutctIds\": {\"English\": 1},\n"
        "  \"HomeForShow\": {\n    \"English\": \"Example\"";
    for (int i = 0; i < nFindings; ++i) {
        strSettings += ",\n    \"Language " + std::to_string(i) + "\": \"Example\"";
    }
    return strSettings + "\n  }\n}\n";
}

void CheckGrowth(benchmark::State& state, int nFindings) {
    const std::string strSettings = SettingsWithFindings(nFindings);
    std::size_t nFound = 0;
    for (auto _ : state) {
        const std::vector<tool::Finding> findings = tool::CheckSettings(strSettings);
        nFound = findings.size();
        benchmark::DoNotOptimize(findings.data());
    }
    if (nFound != static_cast<std::size_t>(nFindings)) {
        state.SkipWithError("the document does not give one finding per language");
    }
    state.counters["bytes"] = static_cast<double>(strSettings.size());
}

// A settings document of at least nBytes with findings of many kinds, each unit of it
// giving the same thirteen: language names unknown to Windows (one of each, and one misspelt
// name again and again), custom links lacking their key or repeated, overrides whose keys
// look like a custom key, like a built-in one ("Support" for "SUpport") or like nothing,
// addresses without a scheme or with a space, and a misspelt switch-off word, the last three
// overriding the same keys again and again; *expected is their number.
std::string SettingsWithManyKinds(std::size_t nBytes, std::size_t* expected) {
    std::string strHomes = "    \"Base\": \"Start\"";
    std::string strCustoms;
    std::string strOverrides;
    std::size_t nUnits = 0;
    for (; strHomes.size() + strCustoms.size() + strOverrides.size() < nBytes; ++nUnits) {
        const std::string strUnit = std::to_string(nUnits);
        const std::string strKey =
            std::string(6 - std::min<std::size_t>(6, strUnit.size()), '0') + strUnit;
        strHomes += ",\n    \"Sprache " + strUnit + "\": \"Start\",\n    \"Englsh\": \"Start\"";
        strCustoms += std::string(nUnits == 0 ? "" : ",\n") + "    {\"key\": \"Forum" + strKey +
                      "\", \"Parameter\": \"a=" + strUnit + "\"},\n    {\"Key\": \"Page" + strKey +
                      "\", \"Parameter\": \"p\"},\n    {\"key\": \"Forum" + strKey +
                      "\", \"Parameter\": \"b\"}";
        strOverrides += std::string(nUnits == 0 ? "" : ",\n") + "      {\"key\": \"Forvm" + strKey +
                        "\", \"address\": \"https://x.example.com/\"},\n"
                        "      {\"key\": \"Nothing like it " +
                        strUnit + "\", \"address\": \"www.example.com/" + strUnit +
                        "\"},\n"
                        "      {\"key\": \"Buy\", \"address\": \"Disabled\"},\n"
                        "      {\"key\": \"Support\", \"address\": \"https://s.example.com/a b\"}";
    }
    // The first "Englsh", "Buy" and "Support" are no repeats yet.
    *expected = 13 * nUnits - 3;
    return "{\n  \"Domain\": \"https://www.example.com\",\n  \"ProdutctIds\": {\"English\": 1},\n"
           "  \"HomeForShow\": {\n" +
           strHomes + "\n  },\n  \"Customs\": [\n" + strCustoms +
           "\n  ],\n  \"Agent\": {\n    \"Base\": [\n" + strOverrides + "\n    ]\n  }\n}\n";
}

// What velmora check does with a file: the check, then the text report.
void CheckFileGrowth(benchmark::State& state, std::size_t nBytes) {
    std::size_t nExpected = 0;
    const std::string strSettings = SettingsWithManyKinds(nBytes, &nExpected);
    const std::size_t nFound = tool::CheckFile(strSettings).findings.size();
    if (nFound != nExpected) {
        state.SkipWithError(("the document gives " + std::to_string(nFound) + " findings, not " +
                             std::to_string(nExpected))
                                .c_str());
        return;
    }
    for (auto _ : state) {
        // Each check starts, as the tool's one check a run does, with memory the process has
        // yet to touch: what the last one freed goes back to the system. Else the smaller file
        // would check in memory faulted in by the iterations before it, while the larger one's
        // blocks, mapped and unmapped whole, are new every time.
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        const tool::CheckResult result = tool::CheckFile(strSettings);
        std::string strReport = tool::FormatFindings("settings.json", result.findings);
        benchmark::DoNotOptimize(strReport.data());
    }
    state.counters["bytes"] = static_cast<double>(strSettings.size());
    state.counters["findings"] = static_cast<double>(nFound);
}

void RegisterCheckGrowth() {
    for (const int nFindings : {10000, 40000}) {
        const std::string strName =
            "growth/check-findings/" + std::to_string(nFindings / 1000) + "k";
        benchmark::RegisterBenchmark(strName.c_str(), CheckGrowth, nFindings)
            ->Unit(benchmark::kMillisecond);
    }
    // Ten times the bytes, up to the largest file the library reads.
    for (const std::size_t nKiloBytes : {1677, 16777}) {
        const std::string strName = "growth/check-file/" + std::to_string(nKiloBytes) + "KB";
        benchmark::RegisterBenchmark(strName.c_str(), CheckFileGrowth, nKiloBytes * 1000)
            ->Unit(benchmark::kMillisecond);
    }
}

// --- Version read of a host: it costs what it reads, not what the file holds. ---

// This executable, which carries a package note, as a host of `nSize` bytes: a copy whose rest
// is a hole, so that a huge host costs no disk. Removed with the fixture's directory. Empty when
// the size would cut the executable short.
std::wstring SparseHost(std::size_t nSize) {
    if (std::filesystem::file_size("/proc/self/exe") > nSize) {
        return std::wstring();
    }
    const std::filesystem::path path =
        Fixture().directory / ("host-" + std::to_string(nSize / kMiB) + "MiB");
    std::filesystem::copy_file("/proc/self/exe", path,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(path, nSize);
    return path.wstring();
}

void VersionReadGrowth(benchmark::State& state, std::size_t nSize) {
    const std::wstring wsHost = SparseHost(nSize);
    if (wsHost.empty()) {
        state.SkipWithError("this executable is larger than the host it is to be copied into");
        return;
    }
    if (GetVersionText(wsHost, 3) != L"2.5.14") {
        state.SkipWithError("the host's package note gives no version");
        return;
    }
    for (auto _ : state) {
        std::wstring wsVersion = GetVersionText(wsHost, 3);
        benchmark::DoNotOptimize(wsVersion.data());
    }
}

void RegisterAll() {
    using benchmark::RegisterBenchmark;
    RegisterBenchmark("aes128-cbc-decrypt-16KiB/ours", CbcOurs, false);
    RegisterBenchmark("aes128-cbc-decrypt-16KiB/peer", CbcOpenSsl, false);
    RegisterBenchmark("aes128-cbc-encrypt-16KiB/ours", CbcOurs, true);
    RegisterBenchmark("aes128-cbc-encrypt-16KiB/peer", CbcOpenSsl, true);
    RegisterBenchmark("aes256-key-setup-encrypt/ours", KeySetupOurs, true);
    RegisterBenchmark("aes256-key-setup-encrypt/peer", KeySetupOpenSsl, true);
    RegisterBenchmark("aes256-key-setup-decrypt/ours", KeySetupOurs, false);
    RegisterBenchmark("aes256-key-setup-decrypt/peer", KeySetupOpenSsl, false);
    RegisterBenchmark("base64-decode-64KiB/ours", Base64Ours, false);
    RegisterBenchmark("base64-decode-64KiB/peer", Base64OpenSsl, false);
    RegisterBenchmark("base64-decode-64KiB/peer-avx2", Base64LineDecoder);
    RegisterBenchmark("base64-decode-64KiB-lines/ours", Base64Ours, true);
    RegisterBenchmark("base64-decode-64KiB-lines/peer", Base64OpenSsl, true);
    RegisterBenchmark("md5-16KiB/ours", Md5Ours);
    RegisterBenchmark("md5-16KiB/peer", DigestOpenSsl, &EVP_md5);
    RegisterBenchmark("sha1-16KiB/ours", Sha1Ours);
    RegisterBenchmark("sha1-16KiB/peer", DigestOpenSsl, &EVP_sha1);
    for (const auto& [szName, configCase] :
         {std::make_pair("config-load-20KB", &Fixture().small),
          std::make_pair("config-load-200KB", &Fixture().large)}) {
        RegisterBenchmark((std::string(szName) + "/ours").c_str(), ConfigLoadOurs, configCase)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark((std::string(szName) + "/peer").c_str(), ConfigLoadReference, configCase)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark((std::string(szName) + "/peer-simdjson").c_str(), ConfigLoadSimdjson,
                          configCase)
            ->Unit(benchmark::kMicrosecond);
    }
    firstcall::RegisterFirstCallBenchmarks(Fixture().small.configPath, Fixture().large.configPath);
    for (const std::size_t nSize : {kMiB, 4 * kMiB}) {
        const std::string strSize = std::to_string(nSize / kMiB) + "MiB";
        RegisterBenchmark(("growth/utf8-to-wide-u2028/" + strSize).c_str(), Utf8ToWideGrowth, nSize)
            ->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("growth/base64-decode-text/" + strSize).c_str(), Base64DecodeGrowth,
                          nSize)
            ->Unit(benchmark::kMillisecond);
    }
    RegisterCheckGrowth();
    spawnbench::RegisterSpawnBenchmarks();
    for (const std::size_t nSize : {4 * kMiB, 256 * kMiB}) {
        RegisterBenchmark(
            ("growth/version-read-elf-host/" + std::to_string(nSize / kMiB) + "MiB").c_str(),
            VersionReadGrowth, nSize)
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // bench/run's table-driven run masks OpenSSL's AES-NI and SSSE3 and sets this, so that our
    // portable AES engine and Base64 decoder meet OpenSSL's table-driven code.
    const bool bPortable = std::getenv("VELMORA_BENCH_PORTABLE_AES") != nullptr;
    crypto::ForcePortableAes(bPortable);
    crypto::ForcePortableBase64(bPortable);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    std::fprintf(stderr, "settings documents: %zu and %zu bytes\n", Fixture().small.nSettingsBytes,
                 Fixture().large.nSettingsBytes);
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

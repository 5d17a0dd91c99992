// Side-by-side benchmarks of the library's crypto, codec and configuration load against
// OpenSSL (and RapidJSON for the load's reference pipeline), over the same buffers in the same
// run; bench/run pairs them up. Names: "<pair>/ours" and "<pair>/peer"; growth figures are
// "growth/<name>/<size>" at two sizes, such as 1MiB and 4MiB, 1MiB and 256MiB, or 10k and 40k
// findings.
#define OPENSSL_SUPPRESS_DEPRECATED  // AES_set_*_key: OpenSSL's own key setup, without EVP
#include <benchmark/benchmark.h>
#include <openssl/aes.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "check.h"
#include "crypto/aes.h"
#include "crypto/aesengine.h"
#include "crypto/aesmodes.h"
#include "crypto/base64.h"
#include "crypto/md5.h"
#include "crypto/payloadcipher.h"
#include "crypto/sha1.h"
#include "public/agentconfig.h"
#include "public/textconversion.h"
#include "public/util/common.h"
#include "rapidjson/document.h"
#include "velmora/payloadsettings.h"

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

// --- The configuration load. ---

// A realistic settings document of about 20 KB: 40 languages, each with a product id, a
// HomeForShow text and nine address overrides, and 20 custom links.
std::string RealisticSettings() {
    static const char* const kLanguages[] = {
        "Arabic",   "Bulgarian",  "Catalan",    "Chinese",    "Czech",     "Danish",
        "German",   "Greek",      "English",    "Spanish",    "Finnish",   "French",
        "Hebrew",   "Hungarian",  "Icelandic",  "Italian",    "Japanese",  "Korean",
        "Dutch",    "Norwegian",  "Polish",     "Portuguese", "Romanian",  "Russian",
        "Croatian", "Slovak",     "Albanian",   "Swedish",    "Thai",      "Turkish",
        "Urdu",     "Indonesian", "Ukrainian",  "Belarusian", "Slovenian", "Estonian",
        "Latvian",  "Lithuanian", "Vietnamese", "Persian"};
    static const char* const kKeys[] = {"Installed",  "Updated", "Home",    "Product",       "Buy",
                                        "Registered", "Guide",   "SUpport", "CustomerCenter"};
    std::ostringstream ids, homes, agent, customs;
    int nLanguage = 0;
    for (const char* szLanguage : kLanguages) {
        const std::string strLanguage = szLanguage;
        ids << (nLanguage ? "," : "") << "\n    \"" << strLanguage << "\": " << 1000 + nLanguage;
        homes << (nLanguage ? "," : "") << "\n    \"" << strLanguage
              << "\": \"https://www.example.com/" << nLanguage << "/start\"";
        agent << (nLanguage ? "," : "") << "\n    \"" << strLanguage << "\": [";
        for (int k = 0; k < 9; ++k) {
            agent << (k ? ", " : "") << "{\"key\": \"" << kKeys[k]
                  << "\", \"address\": \"https://www.example.com/l" << nLanguage << "/" << kKeys[k]
                  << "\"}";
        }
        agent << "]";
        ++nLanguage;
    }
    for (int i = 0; i < 20; ++i) {
        customs << (i ? "," : "") << "\n    {\"key\": \"Custom" << i
                << "\", \"Parameter\": \"a=custom&n=" << i << "\"}";
    }
    return "{\n  \"Domain\": \"https://www.example.com\",\n  \"ProdutctIds\": {" + ids.str() +
           "\n  },\n  \"HomeForShow\": {" + homes.str() + "\n  },\n  \"Customs\": [" +
           customs.str() + "\n  ],\n  \"Agent\": {" + agent.str() + "\n  }\n}\n";
}

// QNConfig.json with that document, in a directory of its own beside a host that need not
// exist; removed at exit.
struct ConfigFixture {
    std::filesystem::path directory;
    std::filesystem::path configPath;
    std::filesystem::path hostPath;
    std::size_t nSettingsBytes = 0;

    ConfigFixture() {
        char szTemplate[] = "/tmp/velmora-bench-XXXXXX";
        directory = mkdtemp(szTemplate);
        configPath = directory / "QNConfig.json";
        hostPath = directory / "host";
        const std::string strSettings = RealisticSettings();
        nSettingsBytes = strSettings.size();
        std::ofstream(configPath, std::ios::binary)
            << "{\n  \"Velmora\": \"" << EncryptText(strSettings) << "\"\n}\n";
    }
    ~ConfigFixture() { std::filesystem::remove_all(directory); }
};

const ConfigFixture& Fixture() {
    static const ConfigFixture kFixture;
    return kFixture;
}

void ConfigLoadOurs(benchmark::State& state) {
    const std::wstring wsHost = Fixture().hostPath.wstring();
    for (auto _ : state) {
        AgentConfig config = AgentConfig::FromHostPath(wsHost);
        benchmark::DoNotOptimize(&config);
    }
}

// What a caller would write with OpenSSL and RapidJSON: read the file, parse it, decode and
// decrypt the payload, parse the settings and fill the same maps.
struct ReferenceSettings {
    std::string domain;
    std::map<std::string, int> productIds;
    std::map<std::string, std::string> homeForShow;
    std::map<std::string, std::string> customs;
    std::map<std::string, std::string> agentAddresses;
};

bool ReferenceLoad(const std::filesystem::path& path, ReferenceSettings* settings) {
    std::ifstream in(path, std::ios::binary);
    const std::string strFile((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    rapidjson::Document outer;
    outer.Parse(strFile.c_str());
    if (outer.HasParseError() || !outer.IsObject() || !outer.HasMember("Velmora") ||
        !outer["Velmora"].IsString()) {
        return false;
    }
    const rapidjson::Value& payload = outer["Velmora"];
    const auto nText = static_cast<int>(payload.GetStringLength());
    Bytes cipher(static_cast<std::size_t>(nText) / 4 * 3 + 3);
    int nCipher = EVP_DecodeBlock(
        cipher.data(), reinterpret_cast<const unsigned char*>(payload.GetString()), nText);
    for (int i = nText - 1; i >= 0 && payload.GetString()[i] == '='; --i) {
        --nCipher;
    }
    if (nCipher <= 0) {
        return false;
    }
    unsigned char key[16] = {};
    unsigned char iv[16] = {};
    std::memcpy(key, kPayloadKey, std::min<std::size_t>(16, std::strlen(kPayloadKey)));
    std::memcpy(iv, kPayloadIv, std::min<std::size_t>(16, std::strlen(kPayloadIv)));
    EvpCipherContext context;
    std::string strPlain(static_cast<std::size_t>(nCipher) + 16, '\0');
    auto* pPlain = reinterpret_cast<unsigned char*>(&strPlain[0]);
    int nUpdate = 0;
    int nFinal = 0;
    if (EVP_DecryptInit_ex(context.p, EVP_aes_128_cbc(), nullptr, key, iv) != 1 ||
        EVP_DecryptUpdate(context.p, pPlain, &nUpdate, cipher.data(), nCipher) != 1 ||
        EVP_DecryptFinal_ex(context.p, pPlain + nUpdate, &nFinal) != 1) {
        return false;
    }
    strPlain.resize(static_cast<std::size_t>(nUpdate + nFinal));

    rapidjson::Document doc;
    doc.Parse(strPlain.c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("Domain") ||
        !doc["Domain"].IsString()) {
        return false;
    }
    settings->domain = doc["Domain"].GetString();
    for (auto& member : doc["ProdutctIds"].GetObject()) {
        if (member.value.IsInt()) {
            settings->productIds[member.name.GetString()] = member.value.GetInt();
        }
    }
    for (auto& member : doc["HomeForShow"].GetObject()) {
        if (member.value.IsString()) {
            settings->homeForShow[member.name.GetString()] = member.value.GetString();
        }
    }
    for (auto& custom : doc["Customs"].GetArray()) {
        settings->customs[custom["key"].GetString()] = custom["Parameter"].GetString();
    }
    for (auto& member : doc["Agent"].GetObject()) {
        const std::string strLanguage = member.name.GetString();
        for (auto& entry : member.value.GetArray()) {
            settings->agentAddresses[strLanguage + "_" + entry["key"].GetString()] =
                entry["address"].GetString();
        }
    }
    return true;
}

void ConfigLoadReference(benchmark::State& state) {
    for (auto _ : state) {
        ReferenceSettings settings;
        if (!ReferenceLoad(Fixture().configPath, &settings)) {
            state.SkipWithError("the reference pipeline could not read the file");
            break;
        }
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

void RegisterCheckGrowth() {
    for (const int nFindings : {10000, 40000}) {
        const std::string strName =
            "growth/check-findings/" + std::to_string(nFindings / 1000) + "k";
        benchmark::RegisterBenchmark(strName.c_str(), CheckGrowth, nFindings)
            ->Unit(benchmark::kMillisecond);
    }
}

// --- Version read of a host: it costs what it reads, not what the file holds. ---

// This executable, which carries a package note, as a host of `nSize` bytes: a copy whose rest
// is a hole, so that a huge host costs no disk. Removed with the fixture's directory.
std::wstring SparseHost(std::size_t nSize) {
    const std::filesystem::path path =
        Fixture().directory / ("host-" + std::to_string(nSize / kMiB) + "MiB");
    std::filesystem::copy_file("/proc/self/exe", path,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(path, nSize);
    return path.wstring();
}

void VersionReadGrowth(benchmark::State& state, std::size_t nSize) {
    const std::wstring wsHost = SparseHost(nSize);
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
    RegisterBenchmark("base64-decode-64KiB-lines/ours", Base64Ours, true);
    RegisterBenchmark("base64-decode-64KiB-lines/peer", Base64OpenSsl, true);
    RegisterBenchmark("md5-16KiB/ours", Md5Ours);
    RegisterBenchmark("md5-16KiB/peer", DigestOpenSsl, &EVP_md5);
    RegisterBenchmark("sha1-16KiB/ours", Sha1Ours);
    RegisterBenchmark("sha1-16KiB/peer", DigestOpenSsl, &EVP_sha1);
    RegisterBenchmark("config-load-20KB/ours", ConfigLoadOurs)->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("config-load-20KB/peer", ConfigLoadReference)->Unit(benchmark::kMicrosecond);
    for (const std::size_t nSize : {kMiB, 4 * kMiB}) {
        const std::string strSize = std::to_string(nSize / kMiB) + "MiB";
        RegisterBenchmark(("growth/utf8-to-wide-u2028/" + strSize).c_str(), Utf8ToWideGrowth, nSize)
            ->Unit(benchmark::kMillisecond);
        RegisterBenchmark(("growth/base64-decode-text/" + strSize).c_str(), Base64DecodeGrowth,
                          nSize)
            ->Unit(benchmark::kMillisecond);
    }
    RegisterCheckGrowth();
    for (const std::size_t nSize : {kMiB, 256 * kMiB}) {
        RegisterBenchmark(
            ("growth/version-read-elf-host/" + std::to_string(nSize / kMiB) + "MiB").c_str(),
            VersionReadGrowth, nSize)
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // bench/run's table-driven run masks OpenSSL's AES-NI and sets this, so that our portable
    // engine meets OpenSSL's table-driven code.
    crypto::ForcePortableAes(std::getenv("VELMORA_BENCH_PORTABLE_AES") != nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    std::fprintf(stderr, "settings document: %zu bytes\n", Fixture().nSettingsBytes);
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// OpenSSL's command line as the oracle of the payload format: a payload it makes with the
// default key and IV decrypts with the tool, and it decrypts the tool's payloads.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/tempdir.h"

namespace {

// The default payload key "k7Pz-Wq2!mRb8+Lx" and IV "Hd4$nV9e~Tj3Qy6&", as hex for openssl enc.
constexpr char kKeyHex[] = "6b37507a2d577132216d5262382b4c78";
constexpr char kIvHex[] = "486434246e5639657e546a3351793626";

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// Runs a shell command line; true when it exits with 0.
bool Shell(const std::string& command) {
    const int iRaw = std::system(command.c_str());
    return WIFEXITED(iRaw) && WEXITSTATUS(iRaw) == 0;
}

std::string OpenSslEnc(const std::string& direction) {
    return "openssl enc -aes-128-cbc " + direction + " -K " + kKeyHex + " -iv " + kIvHex +
           " -base64 -A";
}

class OpenSslRoundTrip : public ::testing::TestWithParam<std::string> {
protected:
    testsupport::TempDir m_directory;
};

TEST_P(OpenSslRoundTrip, ToolDecryptsWhatOpenSslEncrypts) {
    m_directory.WriteFile("settings.json", GetParam());
    const auto settings = m_directory.Path("settings.json");
    const auto payload = m_directory.Path("payload.txt");
    ASSERT_TRUE(Shell(OpenSslEnc("-e") + " -in " + Quoted(settings) + " -out " + Quoted(payload)));
    m_directory.WriteFile("QNConfig.json", "{\"Velmora\": \"" + ReadAll(payload) + "\"}");
    const auto decrypted = m_directory.Path("decrypted.json");
    ASSERT_TRUE(Shell(std::string("'") + VELMORA_TOOL_PATH + "' decrypt " +
                      Quoted(m_directory.Path("QNConfig.json")) + " -o " + Quoted(decrypted)));
    EXPECT_EQ(ReadAll(decrypted), GetParam());
}

TEST_P(OpenSslRoundTrip, OpenSslDecryptsWhatToolEncrypts) {
    m_directory.WriteFile("settings.json", GetParam());
    const auto config = m_directory.Path("QNConfig.json");
    ASSERT_TRUE(Shell(std::string("'") + VELMORA_TOOL_PATH + "' encrypt --force " +
                      Quoted(m_directory.Path("settings.json")) + " -o " + Quoted(config) +
                      " 2>/dev/null"));
    const std::string strConfig = ReadAll(config);
    const std::string strPrefix = "{\"Velmora\": \"";
    ASSERT_EQ(strConfig.rfind(strPrefix, 0), 0u) << strConfig;
    const std::size_t posEnd = strConfig.find('"', strPrefix.size());
    ASSERT_NE(posEnd, std::string::npos);
    m_directory.WriteFile("payload.txt",
                          strConfig.substr(strPrefix.size(), posEnd - strPrefix.size()));
    const auto decrypted = m_directory.Path("decrypted.json");
    ASSERT_TRUE(Shell(OpenSslEnc("-d") + " -in " + Quoted(m_directory.Path("payload.txt")) +
                      " -out " + Quoted(decrypted)));
    EXPECT_EQ(ReadAll(decrypted), GetParam());
}

// Plain texts of one block less one byte, one block, and many blocks; CR LF and UTF-8 kept.
INSTANTIATE_TEST_SUITE_P(
    Documents, OpenSslRoundTrip,
    ::testing::Values(std::string("{}"), std::string(13, ' ') + "{}", std::string(14, ' ') + "{}",
                      "{\"Domain\": \"https://www.example.com\", \"ProdutctIds\": 1, "
                      "\"HomeForShow\": {\"Base\": \"\xc3\xa9\"}}\r\n",
                      std::string(1000, ' ') + "{}"));

}  // namespace

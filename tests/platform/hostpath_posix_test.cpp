// The host's own path when the name of its directory is not UTF-8: the wide module-name call
// carries the bytes, and the configuration beside the host is found through that path.
#include "platform/platform.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "public/agentconfig.h"
#include "public/hostpath.h"
#include "support/tempdir.h"
#include "support/workedexample.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDirectoryName[] = "caf\xE9";
constexpr char kHostName[] = "host";

std::string NarrowHostPath() {
    char szPath[4096] = {};
    const DWORD dwLength = GetModuleFileNameA(nullptr, szPath, sizeof szPath);
    return std::string(szPath, dwLength < sizeof szPath ? dwLength : 0);
}

// Runs only in the copy of this program that the next test starts from such a directory.
TEST(HostPathBytes, DISABLED_ReadsTheConfigurationBesideItself) {
    const std::string strHost = NarrowHostPath();
    ASSERT_EQ(strHost.substr(strHost.rfind('/', strHost.rfind('/') - 1)),
              std::string("/") + kDirectoryName + "/" + kHostName);
    // The byte 0xE9 stands as U+DCE9; every other unit is the byte itself (the rest is ASCII).
    std::wstring wsExpected;
    for (unsigned char byte : strHost) {
        wsExpected += static_cast<wchar_t>(byte < 0x80 ? byte : 0xDC00 + byte);
    }
    EXPECT_EQ(GetHostExecutablePath(), wsExpected);

    const AgentConfig config;
    EXPECT_EQ(config.GetDomain(), "linkhost");
    EXPECT_EQ(config.GetProductIdByLanguage("German"), 1002);
}

TEST(HostPathBytes, HostInADirectoryWhoseNameIsNotUtf8FindsItsConfiguration) {
    const std::string strSelf = NarrowHostPath();
    ASSERT_FALSE(strSelf.empty());
    testsupport::TempDir dir;
    const std::string strDirectory = dir.Path().string() + "/" + kDirectoryName;
    const std::string strHost = strDirectory + "/" + kHostName;
    ASSERT_TRUE(fs::create_directory(strDirectory));
    fs::copy_file(strSelf, strHost);
    ASSERT_EQ(chmod(strHost.c_str(), 0700), 0);
    std::ofstream(strDirectory + "/QNConfig.json", std::ios::binary)
        << testsupport::ConfigFile(testsupport::kWorkedExampleSettings);

    const pid_t child = fork();
    if (child == 0) {
        execl(strHost.c_str(), strHost.c_str(),
              "--gtest_filter=HostPathBytes.DISABLED_ReadsTheConfigurationBesideItself",
              "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

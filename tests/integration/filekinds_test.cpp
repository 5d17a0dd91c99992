// Whatever QNConfig.json beside the host is, the first call returns: only a regular file of at
// most the ceiling on a storage file system is read, anything else loads nothing and opens
// nothing, and memory stays within a few times the ceiling. Each case runs a host of its own,
// since the settings are read once per process.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "integration/hostenv.h"
#include "integration/schemedexample.h"
#include "platform/platform.h"
#include "public/agentconfig.h"

namespace {

constexpr char kConfigName[] = "QNConfig.json";
constexpr std::uint64_t kCeiling = AgentConfig::kMaxConfigFileSize;

enum class Kind {
    Regular,
    AtCeiling,
    OverCeiling,
    Sparse300MB,
    Directory,
    FifoWithSilentWriter,
    LinkToZeroDevice,
    ZeroDeviceNode,
    LinkToKernelLog,
    LinkToProcFile,
};

struct FileCase {
    const char* name;
    Kind kind;
    bool loads;
};

const FileCase kCases[] = {
    {"Regular", Kind::Regular, true},
    {"AtTheCeiling", Kind::AtCeiling, true},
    {"OneByteOverTheCeiling", Kind::OverCeiling, false},
    // The settings, then zeros: read whole, the zeros would end the text and the settings load.
    {"Sparse300MB", Kind::Sparse300MB, false},
    {"Directory", Kind::Directory, false},
    {"FifoWithSilentWriter", Kind::FifoWithSilentWriter, false},
    {"LinkToZeroDevice", Kind::LinkToZeroDevice, false},
    {"ZeroDeviceNode", Kind::ZeroDeviceNode, false},
    // procfs calls its files regular and of size 0; a read of /proc/kmsg waits for the kernel
    // log (as root) and drains it.
    {"LinkToKernelLog", Kind::LinkToKernelLog, false},
    {"LinkToProcFile", Kind::LinkToProcFile, false},
};

std::filesystem::path BesideExecutable(const std::string& name) {
    return std::filesystem::u8path(hostenv::ExecutableDirectory() + name);
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The answers of the worked example's settings, or of no settings at all: then no address is
// composed that the shell could be handed.
std::string ExpectedAnswers(bool loaded) {
    const std::string version = hostenv::ExpectedHostVersion();
    if (!loaded) {
        return "GetProductId: 0\nSetLanguage(German): false\nGetHomeForShow: true \n";
    }
    return "GetProductId: 1001\nSetLanguage(German): true\nGetHomeForShow: true "
           "https://linkhost/start-de\nOpenLink(Product): https://linkhost/go?pid=1002&a=dp&v=" +
           version + "\n";
}

bool OnWindows() {
    return platform::kPathSeparator == L'\\';
}

// Whether the library's own file calls take the file beside the host for a disk file, which the
// load would read: asked without reading a byte of it.
bool IsReadAsADiskFile(const std::string& name) {
    const std::string path = hostenv::ExecutableDirectory() + name;
    const std::wstring wsPath(path.begin(), path.end());  // an ASCII path
    HANDLE file = CreateFileW(wsPath.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool isDisk = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return isDisk;
}

class ConfigFileKinds : public ::testing::TestWithParam<FileCase> {
protected:
    // A run ended early may have left a case's file behind, which a write would go through.
    void SetUp() override { hostenv::RemoveBesideExecutable(kConfigName); }
    void TearDown() override { hostenv::RemoveBesideExecutable(kConfigName); }

    // Puts the case's file beside the host; false, with the reason, where it cannot be made.
    bool MakeConfig(Kind kind, std::string* reason) {
        const std::string config = testsupport::ConfigFile(integration::SchemedWorkedExample());
        const std::filesystem::path path = BesideExecutable(kConfigName);
        switch (kind) {
            case Kind::Regular:
                hostenv::WriteBesideExecutable(kConfigName, config);
                return true;
            case Kind::AtCeiling:
            case Kind::OverCeiling: {
                const std::uint64_t size = kind == Kind::AtCeiling ? kCeiling : kCeiling + 1;
                hostenv::WriteBesideExecutable(kConfigName,
                                               config + std::string(size - config.size(), ' '));
                return true;
            }
            case Kind::Sparse300MB:
                hostenv::WriteBesideExecutable(kConfigName, config);
                std::filesystem::resize_file(path, 300u * 1024 * 1024);
                return true;
            case Kind::Directory:
                return std::filesystem::create_directory(path);
            case Kind::FifoWithSilentWriter:
                return hostenv::MakeSpecialBesideExecutable(kConfigName, hostenv::SpecialFile::Fifo,
                                                            reason);
            case Kind::LinkToZeroDevice:
                return hostenv::MakeSpecialBesideExecutable(
                    kConfigName, hostenv::SpecialFile::LinkToZeroDevice, reason);
            case Kind::ZeroDeviceNode:
                return hostenv::MakeSpecialBesideExecutable(
                    kConfigName, hostenv::SpecialFile::ZeroDeviceNode, reason);
            case Kind::LinkToKernelLog:
                return hostenv::MakeSpecialBesideExecutable(
                    kConfigName, hostenv::SpecialFile::LinkToKernelLog, reason);
            case Kind::LinkToProcFile:
                return hostenv::MakeSpecialBesideExecutable(
                    kConfigName, hostenv::SpecialFile::LinkToProcFile, reason);
        }
        return false;
    }
};

TEST_P(ConfigFileKinds, FirstCallReturnsWithinBoundedMemory) {
    const FileCase& fileCase = GetParam();
    if (fileCase.kind == Kind::LinkToKernelLog && OnWindows()) {
        GTEST_SKIP() << "Windows has no procfs, and takes any file of it that Wine shows for a "
                        "disk file: a host under Wine as root would wait for the kernel log";
    }
    std::string reason;
    if (!MakeConfig(fileCase.kind, &reason)) {
        GTEST_SKIP() << "cannot make the file on this machine: " << reason;
    }
    // A host that read the kernel log would drain it: the refusal is proved before any read.
    if (fileCase.kind == Kind::LinkToKernelLog) {
        ASSERT_FALSE(IsReadAsADiskFile(kConfigName)) << "the host would read the kernel log";
    }
    std::unique_ptr<hostenv::SilentWriter> writer;
    if (fileCase.kind == Kind::FifoWithSilentWriter) {
        writer = std::make_unique<hostenv::SilentWriter>(kConfigName);
        ASSERT_TRUE(writer->IsOpen());
    }

    const std::string answersName = "answers.txt";
    std::filesystem::remove(BesideExecutable(answersName));
    const std::string answersPath = hostenv::ExecutableDirectory() + answersName;
    // The watchdog and the host's own limit of memory only keep a fault from stopping the
    // whole run or the machine.
    const int exitCode = hostenv::RunBesideExecutable(
        "filekinds_host", {answersPath, std::to_string(16 * kCeiling)}, std::chrono::seconds(60));
    ASSERT_NE(exitCode, -1) << "the host did not return";
    ASSERT_NE(exitCode, 4) << "the host's memory grew by more than 16 times the ceiling";
    ASSERT_EQ(exitCode, 0);

    const std::string answers = ReadText(BesideExecutable(answersName));
    const std::string::size_type memoryLine = answers.find("peak memory growth: ");
    ASSERT_NE(memoryLine, std::string::npos) << answers;
    EXPECT_EQ(answers.substr(0, memoryLine), ExpectedAnswers(fileCase.loads));
    const std::uint64_t peakGrowth = std::stoull(answers.substr(memoryLine + 20));
    EXPECT_LE(peakGrowth, 4 * kCeiling);
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigFileKinds, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FileCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

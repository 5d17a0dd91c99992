// Process-helper cases that hold on every platform, run on real child processes: copies of a
// sleeping program under names no other process has. The including test file provides the
// platform's way of starting such a child (InstallSleeper, StartSleeper). Every process a case
// terminates is one it started.
#ifndef VELMORA_TESTS_PUBLIC_UTIL_COMMON_PROCESS_CASES_H
#define VELMORA_TESTS_PUBLIC_UTIL_COMMON_PROCESS_CASES_H

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "public/util/common.h"
#include "support/tempdir.h"

namespace sleepers {

// A child process that sleeps until it is ended.
class Child {
public:
    virtual ~Child() = default;  // ends the child if it still runs, and waits for it
    virtual DWORD Id() const = 0;
    // Whether the child still runs; never waits.
    virtual bool IsRunning() = 0;
    // Waits for the child's end; true when it was terminated the way TerminateProcess does.
    virtual bool WaitTerminated() = 0;
};

// Provided by the platform's test file: puts a sleeping program at `program`, and starts it.
void InstallSleeper(const std::filesystem::path& program);
std::unique_ptr<Child> StartSleeper(const std::filesystem::path& program);

// The ids of the processes named exactly `name`, in snapshot order, the first entry included.
inline std::vector<DWORD> IdsInSnapshotOrder(const std::wstring& name) {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return ids;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL bEntry = Process32FirstW(snapshot, &entry); bEntry;
         bEntry = Process32NextW(snapshot, &entry)) {
        if (name == entry.szExeFile) {
            ids.push_back(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return ids;
}

inline std::string RandomHex() {
    std::random_device device;
    std::ostringstream stream;
    stream << std::hex << device();
    return stream.str();
}

class ProcessHelpersTest : public ::testing::Test {
protected:
    // A sleeping program under a fresh name "<prefix><random>.exe" (UTF-8 prefix); its name
    // as the snapshot reports it.
    std::wstring Install(const std::string& strPrefix) {
        const std::string strName = strPrefix + RandomHex() + ".exe";
        m_programs.push_back(m_dir.Path(strName));
        InstallSleeper(m_programs.back());
        return testsupport::ToWide(m_programs.back().filename());
    }

    Child& Start(std::size_t program = 0) {
        m_children.push_back(StartSleeper(m_programs.at(program)));
        return *m_children.back();
    }

    Child* ById(DWORD id) {
        for (const auto& child : m_children) {
            if (child->Id() == id) {
                return child.get();
            }
        }
        return nullptr;
    }

    // Declared first, so that the programs outlive the children started from them.
    testsupport::TempDir m_dir;
    std::vector<std::filesystem::path> m_programs;
    std::vector<std::unique_ptr<Child>> m_children;
};

TEST_F(ProcessHelpersTest, FindsAProcessByItsFileNameWithoutRegardToTheCaseOfAToZ) {
    const std::wstring wsName = Install("VlmSleep");
    Start();
    std::wstring wsLower = wsName;
    std::wstring wsUpper = wsName;
    std::transform(wsName.begin(), wsName.end(), wsLower.begin(), [](wchar_t unit) {
        return wchar_t(unit >= L'A' && unit <= L'Z' ? unit + 32 : unit);
    });
    std::transform(wsName.begin(), wsName.end(), wsUpper.begin(), [](wchar_t unit) {
        return wchar_t(unit >= L'a' && unit <= L'z' ? unit - 32 : unit);
    });
    struct Case {
        std::wstring name;
        int expected;
    };
    const Case kCases[] = {
        {wsName, 1},
        {wsLower, 1},
        {wsUpper, 1},
        {wsName.substr(0, wsName.size() - 4), 0},  // without its extension
        {m_dir.WidePath() + platform::kPathSeparator + wsName, 0},
        {wsName + L"x", 0},
        // No empty name here: whether some process has an empty file name (Wine shows one for
        // a moment while a process starts) is the machine's business, not the helper's.
    };
    for (const Case& test : kCases) {
        const std::wstring wsCallersText = test.name;
        EXPECT_EQ(IsProcessRunning(test.name), test.expected) << test.name;
        EXPECT_EQ(test.name, wsCallersText);
    }
}

TEST_F(ProcessHelpersTest, LettersBeyondAToZMustMatchExactly) {
    // "VlmÉ": the capital E with acute accent has a lower-case form that is not folded.
    const std::wstring wsName = Install("Vlm\xC3\x89");
    Start();
    std::wstring wsOtherCase = wsName;
    wsOtherCase[3] = L'\u00E9';
    EXPECT_EQ(IsProcessRunning(wsName), 1);
    EXPECT_EQ(IsProcessRunning(L"VLM" + wsName.substr(3)), 1);
    EXPECT_EQ(IsProcessRunning(wsOtherCase), 0);
    EXPECT_FALSE(KillProcessByName(wsOtherCase));
    EXPECT_TRUE(m_children.back()->IsRunning());
}

TEST_F(ProcessHelpersTest, NameThatNoProcessHasFindsNothing) {
    const std::wstring wsName = testsupport::ToWide("VlmNone" + RandomHex() + ".exe");
    EXPECT_EQ(IsProcessRunning(wsName), 0);
    EXPECT_FALSE(KillProcessByName(wsName));
}

TEST_F(ProcessHelpersTest, TerminatesOnlyTheFirstOfSeveralInSnapshotOrder) {
    const std::wstring wsName = Install("VlmSleep");
    for (int child = 0; child < 3; ++child) {
        Start();
    }
    const std::vector<DWORD> order = IdsInSnapshotOrder(wsName);
    ASSERT_EQ(order.size(), m_children.size());

    for (std::size_t killed = 1; killed <= order.size(); ++killed) {
        ASSERT_TRUE(KillProcessByName(wsName));
        Child* victim = ById(order[killed - 1]);
        ASSERT_NE(victim, nullptr);
        EXPECT_TRUE(victim->WaitTerminated());
        for (std::size_t later = killed; later < order.size(); ++later) {
            EXPECT_TRUE(ById(order[later])->IsRunning()) << "child " << later;
        }
        EXPECT_EQ(IsProcessRunning(wsName), killed < order.size() ? 1 : 0);
    }
    EXPECT_FALSE(KillProcessByName(wsName));
}

}  // namespace sleepers

#endif  // VELMORA_TESTS_PUBLIC_UTIL_COMMON_PROCESS_CASES_H

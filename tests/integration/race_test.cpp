// Many threads racing the first GetLinkManagerObj get one object, and the file is read once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "integration/hostenv.h"
#include "integration/schemedexample.h"
#include "velmora/ILinkManager.h"

namespace {

TEST(LinkManagerRace, OneInstanceOneRead) {
    hostenv::WriteBesideExecutable("QNConfig.json",
                                   testsupport::ConfigFile(integration::SchemedWorkedExample()));
    hostenv::StartObserving();

    constexpr int kThreads = 16;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<QNCommon::ILinkManager*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (!go.load()) {
                std::this_thread::yield();
            }
            seen[i] = QNCommon::GetLinkManagerObj();
        });
    }
    while (ready.load() < kThreads) {
        std::this_thread::yield();
    }
    go = true;
    for (std::thread& thread : threads) {
        thread.join();
    }

    ASSERT_NE(seen[0], nullptr);
    for (QNCommon::ILinkManager* links : seen) {
        EXPECT_EQ(links, seen[0]);
    }
    EXPECT_EQ(hostenv::CountFileOpens("QNConfig.json"), 1);

    // The settings were read at construction: removing the file changes nothing.
    hostenv::RemoveBesideExecutable("QNConfig.json");
    EXPECT_EQ(QNCommon::GetLinkManagerObj(), seen[0]);
    EXPECT_EQ(seen[0]->GetProductId(), 1001);
    EXPECT_TRUE(seen[0]->SetLanguage(0x0407));
    EXPECT_EQ(seen[0]->GetProductId(), 1002);
    EXPECT_EQ(hostenv::CountFileOpens("QNConfig.json"), 1);
}

}  // namespace

// A host without QNConfig.json still gets a working link manager with empty settings.
#include <gtest/gtest.h>

#include <cstring>

#include "integration/hostenv.h"
#include "velmora/ILinkManager.h"

namespace {

using std::chrono::milliseconds;

class NoConfigEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        hostenv::RemoveBesideExecutable("QNConfig.json");
        hostenv::StartObserving();
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new NoConfigEnvironment);

TEST(LinkManagerWithoutConfig, WorksOnEmptySettings) {
    QNCommon::ILinkManager* links = QNCommon::GetLinkManagerObj();
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(QNCommon::GetLinkManagerObj(), links);
    EXPECT_EQ(links->GetProductId(), 0);
    EXPECT_FALSE(links->SetLanguage(0x0409));

    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_TRUE(links->GetHomeForShow(buffer, sizeof buffer));
    EXPECT_EQ(buffer[0], '\0');

    links->OpenLink(QNCommon::LinkProduct, nullptr);
    std::vector<hostenv::OpenCall> calls = hostenv::WaitForOpenCalls(1, milliseconds(5000));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].address, "/go?pid=0&a=dp&v=" + hostenv::ExpectedHostVersion());
    EXPECT_TRUE(calls[0].exactHandOver);
}

}  // namespace

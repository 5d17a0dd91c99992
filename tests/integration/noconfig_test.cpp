// A host without QNConfig.json still gets a working link manager with empty settings, which
// opens nothing.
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

    // Without settings the address would be "/go?pid=0&a=dp&v=...", a local path composed
    // from nothing: no kind hands anything to the shell. "Nothing" is judged after a generous
    // wait.
    for (const QNCommon::tagQNProductLinkType kind :
         {QNCommon::LinkProduct, QNCommon::LinkHome, QNCommon::LinkBuy}) {
        links->OpenLink(kind, nullptr);
    }
    links->OpenLink(QNCommon::LinkCustom, "Forum");
    EXPECT_TRUE(hostenv::WaitForOpenCalls(1, milliseconds(5000)).empty());
}

}  // namespace

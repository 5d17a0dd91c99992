// The library as a host sees it: the worked example configuration beside the executable, every
// operation through the public header, and the exact address that reaches the opener.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "integration/hostenv.h"
#include "integration/schemedexample.h"
#include "velmora/ILinkManager.h"

namespace {

using QNCommon::tagQNProductLinkType;
using std::chrono::milliseconds;

constexpr QNCommon::LinkLcid kEnglish = 0x0409;
constexpr QNCommon::LinkLcid kGerman = 0x0407;

class WorkedExampleEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        hostenv::WriteBesideExecutable(
            "QNConfig.json", testsupport::ConfigFile(integration::SchemedWorkedExample()));
        hostenv::StartObserving();
    }
    void TearDown() override { hostenv::RemoveBesideExecutable("QNConfig.json"); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WorkedExampleEnvironment);

QNCommon::ILinkManager* Links() {
    return QNCommon::GetLinkManagerObj();
}

std::string Version() {
    return hostenv::ExpectedHostVersion();
}

std::string HomeForShow() {
    char buffer[256];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_TRUE(Links()->GetHomeForShow(buffer, sizeof buffer));
    return buffer;
}

// Opens a link and returns what reached the opener, or "(nothing)".
std::string Open(tagQNProductLinkType kind, const char* name) {
    std::size_t before = hostenv::WaitForOpenCalls(0, milliseconds(0)).size();
    Links()->OpenLink(kind, name);
    // An opening arrives within moments; "nothing" is judged after a generous wait.
    std::vector<hostenv::OpenCall> calls =
        hostenv::WaitForOpenCalls(before + 1, milliseconds(5000));
    if (calls.size() == before) {
        return "(nothing)";
    }
    EXPECT_EQ(calls.size(), before + 1) << "one OpenLink opened more than once";
    EXPECT_TRUE(calls.back().exactHandOver) << calls.back().address;
    return calls.back().address;
}

// Runs first (tests run in declaration order): nothing selected yet means English.
TEST(LinkManagerFromHost, StartsWithEnglishAndOneInstance) {
    EXPECT_EQ(Links(), Links());
    EXPECT_EQ(Links()->GetProductId(), 1001);
    EXPECT_EQ(HomeForShow(), "https://linkhost/start");
}

TEST(LinkManagerFromHost, OpensTheWorkedExample) {
    struct Row {
        QNCommon::LinkLcid lcid;
        tagQNProductLinkType kind;
        const char* name;
        std::string expected;
    };
    const Row rows[] = {
        {kEnglish, QNCommon::LinkProduct, nullptr,
         "https://linkhost/go?pid=1001&a=dp&v=" + Version()},
        {kGerman, QNCommon::LinkProduct, nullptr,
         "https://linkhost/go?pid=1002&a=dp&v=" + Version()},
        {kEnglish, QNCommon::LinkBuy, nullptr, "https://linkhost/store"},
        {kGerman, QNCommon::LinkBuy, nullptr, "(nothing)"},
        {kGerman, QNCommon::LinkHome, nullptr, "https://linkhost/de"},
        {kEnglish, QNCommon::LinkHome, nullptr, "https://linkhost/go?pid=1001&a=dh&v=" + Version()},
        {kEnglish, QNCommon::LinkCustom, "Forum",
         "https://linkhost/go?pid=1001&a=forum&v=" + Version()},
        {kEnglish, QNCommon::LinkCustom, "Chat", "https://linkhost/go?pid=1001&&v=" + Version()},
        {kEnglish, QNCommon::LinkCustom, nullptr, "(nothing)"},
        {kEnglish, QNCommon::LinkCustom, "Buy", "https://linkhost/store"},
        // A built-in kind ignores the name; a larger kind is a custom link too.
        {kEnglish, QNCommon::LinkSupport, "Forum",
         "https://linkhost/go?pid=1001&a=do&v=" + Version()},
        {kEnglish, static_cast<tagQNProductLinkType>(1000), "Forum",
         "https://linkhost/go?pid=1001&a=forum&v=" + Version()},
        // Only "Disable" switches a page off; other texts are addresses, opened unchanged, but
        // only with a scheme: "disable" would be a file beside the shell's working directory.
        {kEnglish, QNCommon::LinkGuide, nullptr, "(nothing)"},
        {kEnglish, QNCommon::LinkCustom, "Caf\xc3\xa9",
         "https://linkhost/go?pid=1001&a=caf\xc3\xa9 & more&v=" + Version()},
        // A line separator in an address reaches the shell as a line feed.
        {kEnglish, QNCommon::LinkCustom, "Lines", "https://linkhost/a\nb"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "lcid " << row.lcid << ", kind " << row.kind
                                          << ", name " << (row.name ? row.name : "(null)"));
        ASSERT_TRUE(Links()->SetLanguage(row.lcid));
        EXPECT_EQ(Open(row.kind, row.name), row.expected);
    }
}

TEST(LinkManagerFromHost, SelectsOnlyConfiguredLanguages) {
    ASSERT_TRUE(Links()->SetLanguage(kGerman));
    EXPECT_EQ(Links()->GetProductId(), 1002);
    EXPECT_EQ(HomeForShow(), "https://linkhost/start-de");

    // French has no product id: the selection stays German.
    EXPECT_FALSE(Links()->SetLanguage(0x040C));
    EXPECT_EQ(Links()->GetProductId(), 1002);

    // Every English LCID names the same language.
    for (QNCommon::LinkLcid lcid : {0x0409u, 0x0809u, 0x0009u}) {
        EXPECT_TRUE(Links()->SetLanguage(lcid)) << lcid;
        EXPECT_EQ(Links()->GetProductId(), 1001);
        EXPECT_EQ(HomeForShow(), "https://linkhost/start");
    }
}

TEST(LinkManagerFromHost, HomeForShowNeedsRoomForTheTerminator) {
    ASSERT_TRUE(Links()->SetLanguage(kEnglish));
    const std::string text = "https://linkhost/start";
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_FALSE(Links()->GetHomeForShow(buffer, static_cast<unsigned>(text.size())));
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_FALSE(Links()->GetHomeForShow(nullptr, sizeof buffer));
    EXPECT_FALSE(Links()->GetHomeForShow(buffer, 0));
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_TRUE(Links()->GetHomeForShow(buffer, static_cast<unsigned>(text.size() + 1)));
    EXPECT_EQ(std::string(buffer), text);
}

}  // namespace

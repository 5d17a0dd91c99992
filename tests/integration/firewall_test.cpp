// Memory that runs out anywhere inside the library never reaches the host as an exception:
// with the library linked into this executable, every allocation of the construction and of
// each call is made to fail once, in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "integration/failingnew.h"
#include "integration/hostenv.h"
#include "integration/schemedexample.h"
#include "public/jsonallocator.h"
#include "public/linkmanager.h"
#include "rapidjson/document.h"
#include "support/testsupport.h"
#include "velmora/ILinkManager.h"

namespace {

constexpr QNCommon::LinkLcid kGerman = 0x0407;
constexpr QNCommon::LinkLcid kEnglishUs = 0x0409;

class ConfigEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        hostenv::WriteBesideExecutable(
            "QNConfig.json", testsupport::ConfigFile(integration::SchemedWorkedExample()));
        hostenv::StartObserving();
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ConfigEnvironment);

// What the manager answers, asked with memory to spare; the language stays as it was.
std::string AnswersOf(LinkManager& links) {
    char home[64] = {};
    const bool bCopied = links.GetHomeForShow(home, sizeof home);
    const LinkAddress product = links.ResolveLink(QNCommon::LinkProduct, nullptr);
    std::string answers = "GetProductId: " + std::to_string(links.GetProductId()) +
                          "\nGetHomeForShow: " + (bCopied ? "true " : "false ") + home +
                          "\nProduct: " + product.address;
    const bool bSelected = links.SetLanguage(kGerman);
    answers += std::string("\nSetLanguage(German): ") + (bSelected ? "true" : "false");
    links.SetLanguage(kEnglishUs);
    return answers;
}

const std::string kNoSettings =
    "GetProductId: 0\nGetHomeForShow: true \nProduct: /go?pid=0&a=dp&v=" +
    hostenv::ExpectedHostVersion() + "\nSetLanguage(German): false";
const std::string kWorkedExample =
    "GetProductId: 1001\nGetHomeForShow: true https://linkhost/start\nProduct: "
    "https://linkhost/go?pid=1001&a=dp&v=" +
    hostenv::ExpectedHostVersion() + "\nSetLanguage(German): true";

class LinkManagerFirewall : public ::testing::Test {
protected:
    void SetUp() override {
        if (!failingnew::InEffect()) {
            GTEST_SKIP() << "allocations do not reach the failing operator new here";
        }
    }
};

// Runs `call` with its allocations failing one at a time, the first, then the second, and so
// on, until a run meets no failure; `failed` checks the runs that met one. Returns the answer of
// that last, clean run.
std::string SweepAllocations(const std::function<std::string()>& call,
                             const std::function<void(const std::string&, long)>& failed) {
    for (long failAt = 0; failAt < 100000; ++failAt) {
        failingnew::Arm(failAt);
        const std::string answer = call();
        failingnew::Disarm();
        if (!failingnew::Fired()) {
            EXPECT_GT(failAt, 0) << "the call asked for no memory";
            return answer;
        }
        failed(answer, failAt);
    }
    ADD_FAILURE() << "no run went through";
    return std::string();
}

TEST_F(LinkManagerFirewall, ConstructionThatRunsOutOfMemoryKeepsTheInitialSettings) {
    std::optional<LinkManager> links;
    links.emplace();  // first-use initialisation of the process happens outside the sweep
    const std::string clean = SweepAllocations(
        [&] {
            links.reset();
            links.emplace();
            failingnew::Disarm();
            return AnswersOf(*links);
        },
        [](const std::string& answers, long failAt) {
            EXPECT_EQ(answers, kNoSettings) << "allocation " << failAt;
        });
    EXPECT_EQ(clean, kWorkedExample);
}

// The allocations of one parse, counted.
long CountParseAllocations(std::string text) {
    text = testsupport::WithParseSlack(std::move(text));
    failingnew::Arm(-1);
    {
        JsonDocument document;
        document.ParseInsitu<rapidjson::kParseIterativeFlag>(&text[0]);
    }
    return failingnew::Disarm();
}

// The JSON documents take their memory through operator new: memory that runs out inside a
// parse is a std::bad_alloc, never a null pointer written through. Every allocation of the
// parse of the worked example fails in turn.
TEST_F(LinkManagerFirewall, ParseThatRunsOutOfMemoryThrowsBadAlloc) {
    // The pool's chunks and the parser's stack grow with the document, through operator new.
    std::string large = "{";
    for (int i = 0; i < 20000; ++i) {
        large += (i == 0 ? "\"" : ", \"") + std::to_string(i) + "\": [" + std::to_string(i) + "]";
    }
    large += "}";
    EXPECT_GT(CountParseAllocations(large), CountParseAllocations("{}") + 4);

    const std::string settings = testsupport::kWorkedExampleSettings;
    long failAt = 0;
    for (;; ++failAt) {
        std::string text = testsupport::WithParseSlack(settings);
        bool bThrew = false;
        bool bParsed = false;
        failingnew::Arm(failAt);
        try {
            JsonDocument document;
            document.ParseInsitu<rapidjson::kParseIterativeFlag>(&text[0]);
            bParsed = !document.HasParseError() && document.IsObject();
        } catch (const std::bad_alloc&) {
            bThrew = true;
        }
        failingnew::Disarm();
        if (!failingnew::Fired()) {
            EXPECT_TRUE(bParsed);
            break;
        }
        EXPECT_TRUE(bThrew) << "allocation " << failAt;
    }
    // The document object, its pool allocator, a chunk and the parser's stack at least.
    EXPECT_GE(failAt, 3);
}

struct SlotCase {
    const char* name;
    // Calls the slot, disarms the failing allocation, and tells what the slot answered and
    // what it left behind.
    std::function<std::string(LinkManager&)> call;
    const char* clean;
    const char* failed;
};

TEST_F(LinkManagerFirewall, SlotsThatRunOutOfMemoryAnswerAsFailures) {
    const SlotCase cases[] = {
        {"SetLanguage",
         [](LinkManager& links) {
             const bool bSelected = links.SetLanguage(kGerman);
             failingnew::Disarm();
             const std::string answer = std::string(bSelected ? "true" : "false") + ", then " +
                                        std::to_string(links.GetProductId());
             links.SetLanguage(kEnglishUs);
             return answer;
         },
         "true, then 1002", "false, then 1001"},
        {"GetProductId",
         [](LinkManager& links) {
             const int productId = links.GetProductId();
             failingnew::Disarm();
             return std::to_string(productId);
         },
         "1001", "0"},
        {"GetHomeForShow",
         [](LinkManager& links) {
             char home[32];
             std::memset(home, 'x', sizeof home);
             const bool bCopied = links.GetHomeForShow(home, sizeof home);
             failingnew::Disarm();
             const bool bUntouched =
                 std::all_of(home, home + sizeof home, [](char c) { return c == 'x'; });
             return std::string(bCopied ? "true " : "false ") +
                    (bUntouched ? "untouched" : std::string(home));
         },
         "true https://linkhost/start", "false untouched"},
        // An override; the composed address follows below.
        {"OpenLink",
         [](LinkManager& links) {
             links.OpenLink(QNCommon::LinkBuy, nullptr);
             failingnew::Disarm();
             return std::string("returned");
         },
         "returned", "returned"},
    };
    LinkManager links;
    for (const SlotCase& slot : cases) {
        const std::string clean = SweepAllocations(
            [&] { return slot.call(links); },
            [&](const std::string& answer, long failAt) {
                EXPECT_EQ(answer, slot.failed) << slot.name << ", allocation " << failAt;
            });
        EXPECT_EQ(clean, slot.clean) << slot.name;
    }
    // A composed address, failed at every allocation up to and through the read of the host
    // executable's version: the product id too must fail the link, not give it a product id
    // of 0, and the version read leaks nothing.
    for (long failAt = 0;; ++failAt) {
        failingnew::Arm(failAt);
        links.OpenLink(QNCommon::LinkProduct, nullptr);
        failingnew::Disarm();
        if (!failingnew::Fired()) {
            break;  // the whole call went through
        }
    }
    const std::string version = hostenv::ExpectedHostVersion();
    const std::vector<std::string> expectedOpened = {
        "https://linkhost/go?pid=1001&a=dh&v=" + version,
        "https://linkhost/go?pid=1001&a=dp&v=" + version, "https://linkhost/store"};
    // Only the runs that went through and this one reached the opener: the failed ones
    // opened nothing.
    links.OpenLink(QNCommon::LinkHome, nullptr);
    std::vector<std::string> opened;
    for (const hostenv::OpenCall& call :
         hostenv::WaitForOpenCalls(expectedOpened.size(), std::chrono::milliseconds(10000))) {
        opened.push_back(call.address);
    }
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, expectedOpened);
}

// The one instance of the export, once: the first allocation after QNConfig.json was opened
// fails, and the load is not tried again.
TEST_F(LinkManagerFirewall, ExportThatRunsOutOfMemoryReturnsTheInstanceAndLoadsOnce) {
    long failAt = -1;
    for (int opens = hostenv::CountFileOpens("QNConfig.json");
         hostenv::CountFileOpens("QNConfig.json") == opens && failAt < 100000;) {
        failingnew::Arm(++failAt);
        { LinkManager links; }
        failingnew::Disarm();
    }
    const int opensBefore = hostenv::CountFileOpens("QNConfig.json");

    failingnew::Arm(failAt);
    QNCommon::ILinkManager* links = QNCommon::GetLinkManagerObj();
    failingnew::Disarm();
    ASSERT_TRUE(failingnew::Fired());
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(hostenv::CountFileOpens("QNConfig.json"), opensBefore + 1);

    EXPECT_EQ(QNCommon::GetLinkManagerObj(), links);
    EXPECT_EQ(links->GetProductId(), 0);
    EXPECT_FALSE(links->SetLanguage(kGerman));
    char home[8];
    std::memset(home, 'x', sizeof home);
    EXPECT_TRUE(links->GetHomeForShow(home, sizeof home));
    EXPECT_EQ(home[0], '\0');
    EXPECT_EQ(hostenv::CountFileOpens("QNConfig.json"), opensBefore + 1);
}

}  // namespace

// The link manager over prepared settings: language selection, the product queries and the
// address each request resolves to. What reaches the shell is checked by the integration tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "public/hostpath.h"
#include "public/linkmanager.h"
#include "public/settingsformat.h"
#include "public/textconversion.h"
#include "public/util/common.h"
#include "support/testsupport.h"
#include "support/workedexample.h"

namespace {

using QNCommon::tagQNProductLinkType;

using testsupport::kWorkedExampleSettings;

// The low ten bits of a Windows locale id hold the primary language, so 0x0409, 0x0809 and 9 are
// all English and differ only in the sublanguage above those bits. The language tests expect the
// same product id for each.
constexpr QNCommon::LinkLcid kEnglishUs = 0x0409;
constexpr QNCommon::LinkLcid kEnglishUk = 0x0809;
constexpr QNCommon::LinkLcid kEnglishNeutral = 9;
constexpr QNCommon::LinkLcid kGerman = 0x0407;
constexpr QNCommon::LinkLcid kUnknownLcid = 0x7FFF0;

tagQNProductLinkType Kind(int value) {
    return static_cast<tagQNProductLinkType>(value);
}

LinkManager ManagerFor(const char* settings) {
    return LinkManager(AgentConfig::FromSettings(settings));
}

// Settings and the resolver over them, as a link manager holds them.
class Resolver {
public:
    explicit Resolver(const char* settings)
        : m_config(AgentConfig::FromSettings(settings)), m_resolver(m_config) {}
    Resolver(const Resolver&) = delete;
    Resolver& operator=(const Resolver&) = delete;

    LinkDecision Decide(const std::string& language, tagQNProductLinkType kind,
                        const char* name) const {
        return m_resolver.Decide(language, kind, name);
    }
    // LinkResolver::Resolve takes the product id and version ahead of the kind and name, so the
    // arguments are reordered here.
    LinkAddress ComposeLink(const std::string& language, tagQNProductLinkType kind,
                            const char* name, int productId,
                            const std::string& productVersion) const {
        return m_resolver.Resolve(language, productId, productVersion, kind, name);
    }

private:
    // Must stay declared before m_resolver: members are initialised in declaration order, and the
    // resolver's constructor takes this one.
    AgentConfig m_config;
    LinkResolver m_resolver;
};

Resolver ResolverFor(const char* settings) {
    return Resolver(settings);
}

// The address for a language of the worked example, as composed with version 2.5.14.
std::string Compose(const Resolver& links, const std::string& language, int kind,
                    const char* name) {
    // The resolver does not look the id up; it puts in the one it is given. These two match the
    // worked example's, and any language other than German gets 1001.
    const int productId = language == "German" ? 1002 : 1001;
    const LinkAddress link = links.ComposeLink(language, Kind(kind), name, productId, "2.5.14");
    // Outcomes without an address become bracketed texts, so one expected string per table row
    // covers both cases. Composed and Override look alike here; OutcomeTellsComposedFromOverride
    // separates them.
    switch (link.outcome) {
        case LinkOutcome::Composed:
        case LinkOutcome::Override:
            return link.address;
        case LinkOutcome::Disabled:
            return "(disabled)";
        case LinkOutcome::NoCustomName:
            return "(no name)";
    }
    return "(unknown outcome)";
}

struct LinkCase {
    const char* language;
    int kind;
    const char* name;
    const char* expected;
};

// Kinds 0 to 8 are built in; 9 and 1000 both take the custom path, where a null name gives
// NoCustomName. An override wins over composing, also by custom name: "Buy" under kind 9 finds the
// same linkhost/store as kind 4. "Chat" has neither override nor parameter, so nothing stands
// between the two ampersands of pid=1001&&v=2.5.14.
TEST(LinkManagerCompose, WorkedExample) {
    const Resolver links = ResolverFor(kWorkedExampleSettings);
    const LinkCase cases[] = {
        {"English", 3, nullptr, "linkhost/go?pid=1001&a=dp&v=2.5.14"},
        {"German", 3, nullptr, "linkhost/go?pid=1002&a=dp&v=2.5.14"},
        {"English", 4, nullptr, "linkhost/store"},
        {"German", 4, nullptr, "(disabled)"},
        {"German", 2, nullptr, "linkhost/de"},
        {"English", 2, nullptr, "linkhost/go?pid=1001&a=dh&v=2.5.14"},
        {"English", 9, "Forum", "linkhost/go?pid=1001&a=forum&v=2.5.14"},
        {"English", 9, "Chat", "linkhost/go?pid=1001&&v=2.5.14"},
        {"English", 9, nullptr, "(no name)"},
        {"English", 9, "Buy", "linkhost/store"},
        {"English", 1000, "Forum", "linkhost/go?pid=1001&a=forum&v=2.5.14"},
        // A built-in kind ignores the name; a lower-case disable is an address.
        {"English", 3, "Forum", "linkhost/go?pid=1001&a=dp&v=2.5.14"},
        {"English", 6, nullptr, "disable"},
        // A negative kind is built-in but has neither key nor parameter.
        {"English", -1, nullptr, "linkhost/go?pid=1001&&v=2.5.14"},
        {"English", -2147483647 - 1, "Forum", "linkhost/go?pid=1001&&v=2.5.14"},
    };
    for (const LinkCase& linkCase : cases) {
        EXPECT_EQ(Compose(links, linkCase.language, linkCase.kind, linkCase.name),
                  linkCase.expected)
            << linkCase.language << " kind " << linkCase.kind;
    }
}

// Each kind is tried twice: without overrides it must compose its own parameter, and with one
// override under its key it must return that address. The first pass proves the parameter, the
// second the key.
TEST(LinkManagerCompose, EveryBuiltInKindHasItsKeyAndParameter) {
    struct Kinds {
        int kind;
        const char* key;
        const char* parameter;
    };
    const Kinds kinds[] = {
        {0, "Installed", "a=i"}, {1, "Updated", "a=u"},  {2, "Home", "a=dh"},
        {3, "Product", "a=dp"},  {4, "Buy", "a=db"},     {5, "Registered", "a=r"},
        {6, "Guide", "a=g"},     {7, "SUpport", "a=do"}, {8, "CustomerCenter", "a=ds"}};
    const Resolver plain = ResolverFor(R"({"Domain": "h", "ProdutctIds": 1, "HomeForShow": {}})");
    for (const Kinds& kind : kinds) {
        EXPECT_EQ(Compose(plain, "English", kind.kind, nullptr),
                  std::string("h/go?pid=1001&") + kind.parameter + "&v=2.5.14");
        // For kind 4 this yields an Agent section of {"Base": [{"key": "Buy", "address":
        // "override"}]}. The entry sits under Base and is asked for in English, so the fallback
        // from a language to Base is exercised too.
        const std::string settings =
            std::string(R"({"Domain": "h", "ProdutctIds": 1, "HomeForShow": {}, "Agent": )") +
            R"({"Base": [{"key": ")" + kind.key + R"(", "address": "override"}]}})";
        EXPECT_EQ(Compose(ResolverFor(settings.c_str()), "English", kind.kind, nullptr), "override")
            << kind.key;
    }
    // The support page's key is "SUpport": "Support" does not override it.
    const Resolver support =
        ResolverFor(R"({"Domain": "h", "ProdutctIds": 1, "HomeForShow": {},)"
                    R"( "Agent": {"Base": [{"key": "Support", "address": "override"}]}})");
    EXPECT_EQ(Compose(support, "English", 7, nullptr), "h/go?pid=1001&a=do&v=2.5.14");
}

TEST(LinkManagerCompose, PiecesReachTheAddressUnescaped) {
    const Resolver links =
        ResolverFor(R"({"Domain": "https://h.example/ x&y/", "ProdutctIds": 1, "HomeForShow": {},)"
                    R"( "Customs": [{"key": "Caf\u00e9", "Parameter": "a=caf\u00e9 & more"}]})");
    // The JSON escape in the key is read as the UTF-8 bytes C3 A9, so the name must be passed in
    // those bytes to match. The domain's own trailing slash stays, which makes two before go, and
    // the negative id and empty version are written as they are.
    const LinkAddress link = links.ComposeLink("English", Kind(9), "Caf\xC3\xA9", -5, "");
    EXPECT_EQ(link.address, "https://h.example/ x&y//go?pid=-5&a=caf\xC3\xA9 & more&v=");
    const Resolver empty = ResolverFor("not even json");
    EXPECT_EQ(empty.ComposeLink("English", Kind(3), nullptr, 0, "").address, "/go?pid=0&a=dp&v=");
}

TEST(LinkManagerCompose, ProductIdAndVersionAreNeededOnlyWhenComposing) {
    const Resolver links = ResolverFor(kWorkedExampleSettings);
    struct DecisionCase {
        const char* language;
        int kind;
        const char* name;
        LinkOutcome outcome;
        const char* address;
        const char* parameter;
    };
    // An override fills only the address and a composed link only the parameter; the other two
    // outcomes leave both empty.
    const DecisionCase cases[] = {
        {"English", 4, nullptr, LinkOutcome::Override, "linkhost/store", ""},
        {"German", 4, nullptr, LinkOutcome::Disabled, "", ""},
        {"English", 9, nullptr, LinkOutcome::NoCustomName, "", ""},
        {"English", 3, nullptr, LinkOutcome::Composed, "", "a=dp"},
        {"English", 9, "Forum", LinkOutcome::Composed, "", "a=forum"},
    };
    for (const DecisionCase& decisionCase : cases) {
        const LinkDecision decision =
            links.Decide(decisionCase.language, Kind(decisionCase.kind), decisionCase.name);
        EXPECT_EQ(decision.outcome, decisionCase.outcome) << decisionCase.kind;
        EXPECT_EQ(decision.address, decisionCase.address) << decisionCase.kind;
        EXPECT_EQ(decision.parameter, decisionCase.parameter) << decisionCase.kind;
    }
    EXPECT_EQ(links.ComposeLink("English", Kind(3), nullptr, 1, "1.2.3").address,
              "linkhost/go?pid=1&a=dp&v=1.2.3");
}

TEST(LinkManagerCompose, OutcomeTellsComposedFromOverride) {
    const Resolver links = ResolverFor(kWorkedExampleSettings);
    EXPECT_EQ(links.ComposeLink("English", Kind(3), nullptr, 1, "1").outcome,
              LinkOutcome::Composed);
    EXPECT_EQ(links.ComposeLink("English", Kind(4), nullptr, 1, "1").outcome,
              LinkOutcome::Override);
    EXPECT_TRUE(OpensAddress(LinkOutcome::Composed));
    EXPECT_TRUE(OpensAddress(LinkOutcome::Override));
    EXPECT_FALSE(OpensAddress(LinkOutcome::Disabled));
    EXPECT_FALSE(OpensAddress(LinkOutcome::NoCustomName));
}

TEST(LinkManagerLanguage, StartsWithEnglishAndKeepsItWhenSelectionFails) {
    LinkManager links = ManagerFor(kWorkedExampleSettings);
    EXPECT_EQ(settingsformat::LanguageNameOf(kEnglishNeutral), "English");
    EXPECT_EQ(links.GetProductId(), 1001);
    EXPECT_FALSE(links.SetLanguage(0x040C));  // French: no product id
    EXPECT_EQ(links.GetProductId(), 1001);
    EXPECT_TRUE(links.SetLanguage(kGerman));
    EXPECT_EQ(links.GetProductId(), 1002);
    // Kind 4 is disabled for German but not for English, so this shows that the links follow the
    // selection and not just the product id.
    EXPECT_EQ(links.ResolveLink(Kind(4), nullptr).outcome, LinkOutcome::Disabled);
    EXPECT_FALSE(links.SetLanguage(kUnknownLcid));
    EXPECT_EQ(links.GetProductId(), 1002);
    // German is still selected when the loop starts, so its first turn has to change the id from
    // 1002 back to 1001.
    for (QNCommon::LinkLcid lcid : {kEnglishUs, kEnglishUk, kEnglishNeutral}) {
        EXPECT_TRUE(links.SetLanguage(lcid)) << lcid;
        EXPECT_EQ(links.GetProductId(), 1001);
    }
}

TEST(LinkManagerLanguage, SelectionDependsOnANonZeroProductIdOnly) {
    // A product id of 0 counts as none, so German is refused though it is listed, and French is
    // refused because an Agent override does not stand in for an id.
    LinkManager englishOnly = ManagerFor(
        R"({"Domain": "d", "ProdutctIds": {"English": 5, "German": 0}, "HomeForShow": {},)"
        R"( "Agent": {"French": [{"key": "Buy", "address": "x"}]}})");
    EXPECT_TRUE(englishOnly.SetLanguage(kEnglishUk));
    EXPECT_FALSE(englishOnly.SetLanguage(kGerman));
    EXPECT_FALSE(englishOnly.SetLanguage(0x040C));
    EXPECT_EQ(englishOnly.GetProductId(), 5);

    // A plain number instead of an object serves all languages, even an id without a language
    // name.
    LinkManager single = ManagerFor(R"({"Domain": "d", "ProdutctIds": 9, "HomeForShow": {}})");
    EXPECT_TRUE(single.SetLanguage(kUnknownLcid));
    EXPECT_EQ(single.GetProductId(), 9);
    EXPECT_EQ(settingsformat::LanguageNameOf(kUnknownLcid), "");

    LinkManager none = ManagerFor("");
    EXPECT_FALSE(none.SetLanguage(kEnglishUs));
    EXPECT_EQ(none.GetProductId(), 0);
    // rfind from position 0 can match only at the start, which makes it a prefix test. What
    // follows v= is the host's version and differs with the executable.
    EXPECT_EQ(none.ResolveLink(Kind(3), nullptr).address.rfind("/go?pid=0&a=dp&v=", 0), 0u);
}

TEST(LinkManagerHomeForShow, CopiesOnlyWhatFitsWithItsNul) {
    LinkManager links = ManagerFor(kWorkedExampleSettings);
    ASSERT_TRUE(links.SetLanguage(kGerman));  // "linkhost/start-de": 17 bytes

    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    {
        testsupport::AssertionRecorder assertions;
        // 17 bytes hold the text but not its NUL. The call fails as a whole, with no shortened
        // copy, and raises one debug assertion.
        EXPECT_FALSE(links.GetHomeForShow(buffer, 17));
        ASSERT_EQ(assertions.Assertions().size(), 1u);
        EXPECT_EQ(assertions.Assertions()[0].expression, "false");
        EXPECT_NE(assertions.Assertions()[0].file.find("linkmanager"), std::string::npos);
        EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x'));

        // A null buffer or a zero size is refused too but raises no assertion, so the count stays
        // at 1.
        EXPECT_FALSE(links.GetHomeForShow(nullptr, 100));
        EXPECT_FALSE(links.GetHomeForShow(buffer, 0));
        EXPECT_EQ(assertions.Assertions().size(), 1u);
        EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x'));
    }
    EXPECT_TRUE(links.GetHomeForShow(buffer, 18));
    // The length is given explicitly so that the NUL at index 17 is compared too; a plain C string
    // would end before it.
    EXPECT_EQ(std::string(buffer, 18), std::string("linkhost/start-de\0", 18));
    EXPECT_EQ(buffer[18], 'x');

    ASSERT_TRUE(links.SetLanguage(kEnglishUs));  // no own text: the Base text
    EXPECT_TRUE(links.GetHomeForShow(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "linkhost/start");

    LinkManager none = ManagerFor(R"({"Domain": "d", "ProdutctIds": 1, "HomeForShow": {}})");
    std::memset(buffer, 'x', sizeof buffer);
    // A missing text is copied as the empty one and succeeds, needing a single byte for its NUL.
    EXPECT_TRUE(none.GetHomeForShow(buffer, 1));
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');
}

TEST(LinkManagerResolve, ComposedAddressCarriesTheHostVersion) {
    LinkManager links = ManagerFor(kWorkedExampleSettings);
    // The version belongs to the executable that runs the test, so the expected text has to be
    // read at run time.
    const std::string strVersion =
        WideToUtf8(GetVersionText(GetHostExecutablePath(), settingsformat::kVersionFieldCount));
    const LinkAddress link = links.ResolveLink(Kind(3), nullptr);
    EXPECT_EQ(link.outcome, LinkOutcome::Composed);
    EXPECT_EQ(link.address, "linkhost/go?pid=1001&a=dp&v=" + strVersion);
}

TEST(LinkManagerInstance, OneInstanceForEveryCall) {
    QNCommon::ILinkManager* first = LinkManager::GetInstance();
    ASSERT_NE(first, nullptr);
    // Callers share one object, so a language set through one pointer holds for the others.
    EXPECT_EQ(first, LinkManager::GetInstance());
}

}  // namespace

// The link manager over settings from the input, driven as a host drives it: LCIDs to select,
// product ids and HomeForShow texts into buffers of every size (or none), and links of any
// kind, named or not. Each answer is checked against the published rules: the selected language
// changes only on success, a copy fits or leaves the buffer alone, and an address is an
// override or the composed grammar.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/debugassert.h"
#include "fuzz/fuzzsupport.h"
#include "public/agentconfig.h"
#include "public/hostpath.h"
#include "public/linkmanager.h"
#include "public/settingsformat.h"
#include "public/textconversion.h"
#include "public/util/common.h"

namespace {

using fuzzsupport::Require;
using QNCommon::LinkLcid;
using QNCommon::tagQNProductLinkType;

constexpr std::size_t kMaxSettings = 128 * 1024;
constexpr int kMaxRequests = 64;
constexpr LinkLcid kInitialLcid = 9;

// The built-in kinds' configuration keys and action parameters, as the link tables publish them.
const char* const kKeys[] = {"Installed",  "Updated", "Home",    "Product",       "Buy",
                             "Registered", "Guide",   "SUpport", "CustomerCenter"};
const char* const kParameters[] = {"a=i", "a=u", "a=dh", "a=dp", "a=db",
                                   "a=r", "a=g", "a=do", "a=ds"};

int g_nAssertions = 0;

void CountAssertion(const char*, const char*, int) {
    ++g_nAssertions;
}

// LCIDs the settings' languages have, and ones with no language or no settings.
LinkLcid ConsumeLcid(FuzzedDataProvider& provider) {
    if (provider.ConsumeBool()) {
        return provider.ConsumeIntegral<LinkLcid>();
    }
    return provider.PickValueInArray<LinkLcid>({9, 7, 12, 0x0409, 0x0809, 0x0407, 0x0807, 0x040C,
                                                0x0411, 0x0804, 0x0000, 0x0400, 0x007F,
                                                0xFFFFFFFFu});
}

tagQNProductLinkType ConsumeKind(FuzzedDataProvider& provider) {
    if (provider.ConsumeBool()) {
        return static_cast<tagQNProductLinkType>(provider.ConsumeIntegral<std::int32_t>());
    }
    return static_cast<tagQNProductLinkType>(provider.PickValueInArray<std::int32_t>(
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, INT_MIN, INT_MAX}));
}

// A size around the text's own (one short, exact, one over), else any size up to a bound.
unsigned ConsumeBufferSize(FuzzedDataProvider& provider, std::size_t nText) {
    if (provider.ConsumeBool()) {
        return static_cast<unsigned>(nText + 1) + provider.ConsumeIntegralInRange<unsigned>(0, 2) -
               1;
    }
    return provider.ConsumeIntegralInRange<unsigned>(0, kMaxSettings + 16);
}

class Host {
public:
    Host(const AgentConfig& config, std::string version)
        : m_config(config), m_links(AgentConfig(config)), m_version(std::move(version)) {}

    void SelectLanguage(LinkLcid lcid) {
        const bool bExpected =
            m_config.GetProductIdByLanguage(settingsformat::LanguageNameOf(lcid)) != 0;
        Require(m_links.SetLanguage(lcid) == bExpected);
        if (bExpected) {
            m_lcid = lcid;
        }
        CheckProductId();
    }

    void CheckProductId() {
        Require(m_links.GetProductId() == m_config.GetProductIdByLanguage(Language()));
    }

    std::size_t HomeForShowSize() const {
        return m_config.GetHomeForShowByLanguage(Language()).size();
    }

    // A buffer of exactly the size given, so that the sanitizer sees a write past it; filled
    // with a pattern that a refusal must leave as it is.
    void CopyHomeForShow(unsigned nSize, bool bNullBuffer) {
        const std::string strText = m_config.GetHomeForShowByLanguage(Language());
        std::vector<char> buffer(bNullBuffer ? 0 : nSize, '\x5A');
        const std::vector<char> untouched = buffer;
        char* pBuffer = bNullBuffer ? nullptr : buffer.data();
        const bool bFits = !bNullBuffer && nSize > 0 && strText.size() + 1 <= nSize;

        g_nAssertions = 0;
        Require(m_links.GetHomeForShow(pBuffer, nSize) == bFits);
        // Only a buffer too small for the text is a caller's mistake worth an assertion.
        Require(g_nAssertions == (!bFits && pBuffer != nullptr && nSize > 0 ? 1 : 0));
        if (bFits) {
            Require(std::memcmp(buffer.data(), strText.c_str(), strText.size() + 1) == 0);
            Require(std::equal(buffer.begin() + strText.size() + 1, buffer.end(),
                               untouched.begin() + strText.size() + 1));
        } else {
            Require(buffer == untouched);
        }
    }

    // What the link would open: an override unchanged, nothing for "Disable" or a custom kind
    // without a name, else domain + "/go?pid=" + id + "&" + parameter + "&v=" + version.
    void CheckLink(const LinkAddress& link, tagQNProductLinkType kind, const char* szName) const {
        const int iKind = static_cast<int>(kind);
        if (iKind >= 9 && szName == nullptr) {
            Require(link.outcome == LinkOutcome::NoCustomName && link.address.empty());
            return;
        }
        const bool bBuiltIn = iKind >= 0 && iKind < 9;
        const std::string strKey = bBuiltIn ? kKeys[iKind] : iKind < 0 ? "" : szName;
        const std::string strOverride = m_config.GetAgentAddress(Language(), strKey);
        if (strOverride == "Disable") {
            Require(link.outcome == LinkOutcome::Disabled && link.address.empty());
            return;
        }
        if (!strOverride.empty()) {
            Require(link.outcome == LinkOutcome::Override && link.address == strOverride);
            return;
        }
        Require(link.outcome == LinkOutcome::Composed);
        const std::string strParameter = bBuiltIn    ? kParameters[iKind]
                                         : iKind < 0 ? ""
                                                     : m_config.GetCustomParameter(strKey);
        Require(link.address == m_config.GetDomain() + "/go?pid=" +
                                    std::to_string(m_config.GetProductIdByLanguage(Language())) +
                                    "&" + strParameter + "&v=" + m_version);
        // The shell is handed its UTF-16 form.
        static_cast<void>(Utf8ToWide(link.address));
    }

    // The link as OpenLink resolves it, with the host executable's version read afresh.
    void ResolveLink(tagQNProductLinkType kind, const char* szName) {
        CheckLink(m_links.ResolveLink(kind, szName), kind, szName);
    }

    // The same rule for the selected language with the version given, without the read.
    void ComposeLink(tagQNProductLinkType kind, const char* szName) {
        CheckLink(LinkResolver(m_config).Resolve(Language(), m_links.GetProductId(), m_version,
                                                 kind, szName),
                  kind, szName);
    }

private:
    std::string Language() const { return settingsformat::LanguageNameOf(m_lcid); }

    const AgentConfig& m_config;
    LinkManager m_links;
    std::string m_version;
    LinkLcid m_lcid = kInitialLcid;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    base::SetAssertHandler(&CountAssertion);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The version OpenLink composes with, that of the fuzzer's own executable.
    static const std::string kVersion = WideToUtf8(GetVersionText(GetHostExecutablePath(), 3));

    FuzzedDataProvider provider(data, size);
    const AgentConfig config =
        AgentConfig::FromSettings(provider.ConsumeRandomLengthString(kMaxSettings));
    Host host(config, kVersion);
    // Some inputs' first link takes OpenLink's whole road, which reads the host executable
    // afresh: every link so would make each input slow.
    bool bResolve = provider.ConsumeIntegralInRange(0, 15) == 0;
    for (int i = 0; i < kMaxRequests && provider.remaining_bytes() > 0; ++i) {
        switch (provider.ConsumeIntegralInRange(0, 3)) {
            case 0:
                host.SelectLanguage(ConsumeLcid(provider));
                break;
            case 1:
                host.CheckProductId();
                break;
            case 2: {
                const bool bNullBuffer = provider.ConsumeIntegralInRange(0, 7) == 0;
                host.CopyHomeForShow(ConsumeBufferSize(provider, host.HomeForShowSize()),
                                     bNullBuffer);
                break;
            }
            default: {
                const tagQNProductLinkType kind = ConsumeKind(provider);
                const bool bNamed = provider.ConsumeBool();
                const std::string strName = provider.ConsumeRandomLengthString(64);
                const char* szName = bNamed ? strName.c_str() : nullptr;
                if (bResolve) {
                    host.ResolveLink(kind, szName);
                    bResolve = false;
                } else {
                    host.ComposeLink(kind, szName);
                }
                break;
            }
        }
    }
    return 0;
}

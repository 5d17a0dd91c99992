// Shared pieces of the fuzz targets: quiet debug assertions, the queries a host can make of
// a settings object, and a scratch file for the loads that read files.
#ifndef VELMORA_FUZZ_FUZZSUPPORT_H
#define VELMORA_FUZZ_FUZZSUPPORT_H

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/debugassert.h"
#include "public/agentconfig.h"
#include "public/linkmanager.h"
#include "public/textconversion.h"

namespace fuzzsupport {

// Malformed input is the fuzzers' daily bread: the assertions that meet it only report, and a
// report per input would drown the fuzzer's own output.
inline void SilenceAssertions() {
    base::SetAssertHandler([](const char*, const char*, int) {});
}

// A finding that is no memory error: libFuzzer records the input when the process aborts.
inline void Require(bool bHolds) {
    if (!bHolds) {
        std::abort();
    }
}

// Every query of the settings and of the link manager over them, and the address of every kind for
// a few languages, the way OpenLink composes it (the composition alone: nothing is opened).
inline void ExerciseSettings(AgentConfig config) {
    static const char* const kLanguages[] = {"English", "German", "French", "Base", ""};
    static const char* const kCustomNames[] = {"Forum", "Buy", "", nullptr};

    static_cast<void>(config.GetDomain());
    for (const char* szLanguage : kLanguages) {
        static_cast<void>(config.GetHomeForShowByLanguage(szLanguage));
        static_cast<void>(config.GetAgentAddress(szLanguage, "Home"));
    }
    for (const char* szName : kCustomNames) {
        if (szName != nullptr) {
            static_cast<void>(config.GetCustomParameter(szName));
        }
    }

    LinkManager links(config);
    for (const QNCommon::LinkLcid lcid : {0x0409u, 0x0407u, 0x040Cu, 0x0000u}) {
        const bool bSelected = links.SetLanguage(lcid);
        Require(!bSelected || links.GetProductId() != 0);
        char szHome[64];
        for (const unsigned nSize : {1u, 8u, 64u}) {
            if (links.GetHomeForShow(szHome, nSize)) {
                Require(std::char_traits<char>::length(szHome) < nSize);
            }
        }
    }
    const LinkResolver resolver(config);
    const std::string strVersion = "1.2.3";
    for (const char* szLanguage : kLanguages) {
        const int nProductId = config.GetProductIdByLanguage(szLanguage);
        for (int kind = QNCommon::LinkInstalled; kind < QNCommon::LinkCustom; ++kind) {
            const LinkAddress link =
                resolver.Resolve(szLanguage, nProductId, strVersion,
                                 static_cast<QNCommon::tagQNProductLinkType>(kind), nullptr);
            Require(link.outcome != LinkOutcome::NoCustomName);
            static_cast<void>(Utf8ToWide(link.address));
        }
        for (const char* szName : kCustomNames) {
            const LinkAddress link =
                resolver.Resolve(szLanguage, nProductId, strVersion, QNCommon::LinkCustom, szName);
            Require((link.outcome == LinkOutcome::NoCustomName) == (szName == nullptr));
            static_cast<void>(Utf8ToWide(link.address));
        }
    }
}

// Every answer of the settings' queries for the names the seeds and the dictionary use, in one
// text: two loads that read the same settings give the same answers.
inline std::string Answers(const AgentConfig& config) {
    static const char* const kLanguages[] = {"English", "German", "French", "Base", ""};
    static const char* const kKeys[] = {"Home", "Buy", "SUpport", "Forum", ""};
    std::string strAnswers = config.GetDomain() + '\n';
    for (const char* szLanguage : kLanguages) {
        strAnswers += std::to_string(config.GetProductIdByLanguage(szLanguage)) + '\n';
        strAnswers += config.GetHomeForShowByLanguage(szLanguage) + '\n';
        for (const char* szKey : kKeys) {
            strAnswers += config.GetAgentAddress(szLanguage, szKey) + '\n';
        }
    }
    for (const char* szKey : kKeys) {
        strAnswers += config.GetCustomParameter(szKey) + '\n';
    }
    return strAnswers;
}

// A file called name in a directory of its own, made when the object is and removed with it,
// that each input overwrites: the loads that read files read the input from it.
class ScratchFile {
public:
    explicit ScratchFile(const char* szName) {
        std::string strTemplate =
            (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
        Require(mkdtemp(&strTemplate[0]) != nullptr);
        m_directory = strTemplate;
        m_path = m_directory + "/" + szName;
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    ~ScratchFile() {
        std::error_code ec;
        std::filesystem::remove_all(m_directory, ec);
    }

    const std::string& Path() const { return m_path; }
    const std::string& Directory() const { return m_directory; }

    void Write(const std::string& strContent) const {
        std::FILE* file = std::fopen(m_path.c_str(), "wb");
        Require(file != nullptr);
        Require(std::fwrite(strContent.data(), 1, strContent.size(), file) == strContent.size());
        Require(std::fclose(file) == 0);
    }

private:
    std::string m_directory;
    std::string m_path;
};

}  // namespace fuzzsupport

#endif  // VELMORA_FUZZ_FUZZSUPPORT_H

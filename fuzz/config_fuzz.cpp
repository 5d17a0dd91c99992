// The bytes of a configuration file, written to a QNConfig.json and loaded beside a host
// executable in that directory, as the link manager's construction loads it: the file layer
// gives what the load of the same bytes in memory gives, and the host's load, which decrypts in
// place, what the tool's load with its report gives. Then every query and every composed
// address.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "public/agentconfig.h"
#include "public/settingsformat.h"
#include "public/textconversion.h"

namespace {

// The file as a Windows text-mode stream reads it, one character at a time: Ctrl-Z and NUL
// end it, and CR LF reads as LF.
std::string ModelReaderText(const std::string& strContent) {
    std::string strText;
    for (std::size_t i = 0; i < strContent.size(); ++i) {
        const char ch = strContent[i];
        if (ch == '\x1A' || ch == '\0') {
            break;
        }
        if (!(ch == '\r' && i + 1 < strContent.size() && strContent[i + 1] == '\n')) {
            strText.push_back(ch);
        }
    }
    return strText;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::SilenceAssertions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::ScratchFile kConfigFile("QNConfig.json");
    static const std::wstring kHostPath = Utf8ToWide(kConfigFile.Directory() + "/host");

    const std::string strContent(reinterpret_cast<const char*>(data), size);
    fuzzsupport::Require(settingsformat::ReaderText(strContent) == ModelReaderText(strContent));
    kConfigFile.Write(strContent);
    const AgentConfig config = AgentConfig::FromHostPath(kHostPath);
    const std::string strAnswers = fuzzsupport::Answers(config);
    fuzzsupport::Require(strAnswers ==
                         fuzzsupport::Answers(AgentConfig::FromConfigContent(strContent)));
    AgentConfig reported = AgentConfig::Empty();
    const LoadReport report = reported.ReadConfigContentWithReport(strContent);
    fuzzsupport::Require(strAnswers == fuzzsupport::Answers(reported));
    fuzzsupport::Require(report.Stored() ||
                         fuzzsupport::Answers(AgentConfig::Empty()) == strAnswers);
    fuzzsupport::ExerciseSettings(config);
    return 0;
}

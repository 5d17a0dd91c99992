// The bytes of a configuration file, taken through the load the link manager's construction
// runs on the file's content, then every query and every composed address.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "public/agentconfig.h"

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
    const std::string strContent(reinterpret_cast<const char*>(data), size);
    fuzzsupport::Require(AgentConfig::ReaderText(strContent) == ModelReaderText(strContent));
    fuzzsupport::ExerciseSettings(AgentConfig::FromConfigContent(strContent));
    return 0;
}

// A plain settings document, read as the decrypted payload is read: the host's read and the
// tool's, which is told what became of every entry, store the same, and a second read adds to
// the first as the same text read once more would. Then every query and every composed address.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "public/agentconfig.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::SilenceAssertions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string strSettings(reinterpret_cast<const char*>(data), size);
    const AgentConfig config = AgentConfig::FromSettings(strSettings);
    const std::string strAnswers = fuzzsupport::Answers(config);
    AgentConfig reported = AgentConfig::Empty();
    const LoadReport report = reported.ReadSettingsWithReport(strSettings);
    fuzzsupport::Require(strAnswers == fuzzsupport::Answers(reported));
    fuzzsupport::Require(report.Stored() || report.entries.empty());
    reported.ReadSettings(strSettings);
    fuzzsupport::Require(strAnswers == fuzzsupport::Answers(reported));
    fuzzsupport::ExerciseSettings(config);
    return 0;
}

// The bytes of a configuration file, taken through the load the link manager's construction
// runs on the file's content, then every query and every composed address.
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
    const std::string strContent(reinterpret_cast<const char*>(data), size);
    fuzzsupport::ExerciseSettings(AgentConfig::FromConfigContent(strContent));
    return 0;
}

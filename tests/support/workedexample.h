// The settings of the link-composition worked example, and configuration files that hold them.
#ifndef VELMORA_TESTS_SUPPORT_WORKEDEXAMPLE_H
#define VELMORA_TESTS_SUPPORT_WORKEDEXAMPLE_H

#include <string>

namespace testsupport {

// The settings of the link-composition worked example, plus a few entries that show what
// reaches the shell unchanged.
extern const char kWorkedExampleSettings[];

// A QNConfig.json whose payload is the given settings text.
std::string ConfigFile(const std::string& settings);

}  // namespace testsupport

#endif  // VELMORA_TESTS_SUPPORT_WORKEDEXAMPLE_H

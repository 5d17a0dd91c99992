// Configuration files for the integration tests.
#ifndef VELMORA_TESTS_INTEGRATION_FIXTURE_H
#define VELMORA_TESTS_INTEGRATION_FIXTURE_H

#include <string>

namespace fixture {

// The settings of the link-composition worked example, plus a few entries that show what
// reaches the shell unchanged.
extern const char kWorkedExampleSettings[];

// A QNConfig.json whose payload is the given settings text.
std::string ConfigFile(const std::string& settings);

}  // namespace fixture

#endif  // VELMORA_TESTS_INTEGRATION_FIXTURE_H

// The settings of the link-composition worked example, and configuration files that hold them.
#ifndef VELMORA_TESTS_SUPPORT_WORKEDEXAMPLE_H
#define VELMORA_TESTS_SUPPORT_WORKEDEXAMPLE_H

#include <string>

namespace testsupport {

// The settings of the link-composition worked example, plus a few entries that show what
// reaches the shell unchanged.
extern const char kWorkedExampleSettings[];

// A QNConfig.json whose payload is the given settings text, encrypted.
std::string ConfigFile(const std::string& settings);

// A QNConfig.json whose payload member holds the given payload text as it is (Base64 or not),
// with a CR or LF in it written as a JSON escape, so that the member stays one JSON string.
std::string ConfigFileOfPayload(const std::string& payload);

}  // namespace testsupport

#endif  // VELMORA_TESTS_SUPPORT_WORKEDEXAMPLE_H

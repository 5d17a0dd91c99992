// The worked example as the integration hosts load it: its domain and its overrides carry the
// scheme "https:", as every address the shell is handed must (the library hands over no address
// without one).
#ifndef VELMORA_TESTS_INTEGRATION_SCHEMEDEXAMPLE_H
#define VELMORA_TESTS_INTEGRATION_SCHEMEDEXAMPLE_H

#include <string>

#include "support/workedexample.h"

namespace integration {

inline std::string SchemedWorkedExample() {
    std::string settings = testsupport::kWorkedExampleSettings;
    const std::string from = "\"linkhost";
    const std::string to = "\"https://linkhost";
    for (std::string::size_type at = settings.find(from); at != std::string::npos;
         at = settings.find(from, at + to.size())) {
        settings.replace(at, from.size(), to);
    }
    return settings;
}

}  // namespace integration

#endif  // VELMORA_TESTS_INTEGRATION_SCHEMEDEXAMPLE_H

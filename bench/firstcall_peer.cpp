// The peers' first load in a process of their own, started anew for every sample:
//   firstcall_peer rapidjson|simdjson openssl-ready|openssl-cold QNConfig.json
// openssl-ready initialises OpenSSL before the timed part (OPENSSL_init_crypto with its
// defaults, AES-128-CBC fetched); openssl-cold leaves its first use inside the timed part.
#include <openssl/crypto.h>

#include <cstring>

#include "firstcall_measure.h"
#include "reference_peer.h"
#include "simdjson_peer.h"

namespace {

template <typename Settings, typename Load>
int MeasureLoad(Load load, const char* szPath) {
    Settings settings;
    bool isLoaded = false;
    return firstcall::MeasureFirstCall([&] { isLoaded = load(szPath, &settings); },
                                       [&] { return isLoaded && !settings.domain.empty(); });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    const bool isSimdjson = std::strcmp(argv[1], "simdjson") == 0;
    if (std::strcmp(argv[2], "openssl-ready") == 0) {
        if (OPENSSL_init_crypto(0, nullptr) != 1 || AesCbcCipher() == nullptr) {
            return 1;
        }
    }
    return isSimdjson ? MeasureLoad<SimdjsonSettings>(&SimdjsonLoad, argv[3])
                      : MeasureLoad<ReferenceSettings>(&ReferenceLoad, argv[3]);
}

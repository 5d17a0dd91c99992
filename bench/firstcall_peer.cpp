// The peers' first load in a process of their own, started anew for every sample:
//   firstcall_peer rapidjson|simdjson openssl-ready|openssl-cold QNConfig.json
// openssl-ready initialises OpenSSL before the timed part (OPENSSL_init_crypto with its
// defaults, AES-128-CBC fetched); openssl-cold leaves its first use inside the timed part.
//   firstcall_peer file-read - QNConfig.json
// times what every first call must do, and nothing more: its executable's path asked of the
// system, and the file read whole into memory of its own. A floor, not a peer.
#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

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

// The executable's path, then the file's bytes: true when all of them were read.
bool ReadFileAlone(const char* szPath) {
    char szExecutable[4096];
    if (readlink("/proc/self/exe", szExecutable, sizeof szExecutable) <= 0) {
        return false;
    }
    const int fd = open(szPath, O_RDONLY | O_CLOEXEC);
    struct stat status = {};
    if (fd < 0 || fstat(fd, &status) != 0) {
        return false;
    }
    const auto nSize = static_cast<std::size_t>(status.st_size);
    const std::unique_ptr<char[]> bytes(new char[nSize + 1]);
    std::size_t nRead = 0;
    ssize_t nChunk = 0;
    while ((nChunk = read(fd, bytes.get() + nRead, nSize + 1 - nRead)) > 0) {
        nRead += static_cast<std::size_t>(nChunk);
    }
    close(fd);
    return nChunk == 0 && nRead == nSize;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    if (std::strcmp(argv[1], "file-read") == 0) {
        bool isRead = false;
        return firstcall::MeasureFirstCall([&] { isRead = ReadFileAlone(argv[3]); },
                                           [&] { return isRead; });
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

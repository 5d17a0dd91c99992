#include <fstream>

#include "files.h"
#include "hostversion.h"

namespace tool {

// Here the library reads a Windows executable's version resource, and an ELF file's
// package-metadata note.
std::string MissingVersionReason(const std::string& hostPath) {
    static const char kElfMagic[] =
        "\x7F"
        "ELF";
    char magic[sizeof kElfMagic - 1] = {};
    std::ifstream in(PathOf(hostPath), std::ios::binary);
    in.read(magic, sizeof magic);
    if (in && std::string(magic, sizeof magic) == kElfMagic) {
        return "has no package-metadata note with a version";
    }
    return "has no version resource";
}

}  // namespace tool

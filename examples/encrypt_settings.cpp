// Writes the QNConfig.json for a plain settings document: an object whose one member "Velmora"
// holds the encrypted payload.
//
// Usage: velmora-encrypt-settings SETTINGS.json QNConfig.json
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "crypto/payloadcipher.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SETTINGS.json QNConfig.json\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string payload = EncryptText(settings);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << "{\"Velmora\": \"" << payload << "\"}\n";
    if (!out.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}

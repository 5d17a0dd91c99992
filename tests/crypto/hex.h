// Hex text for the crypto tests' vectors.
#ifndef VELMORA_TESTS_CRYPTO_HEX_H
#define VELMORA_TESTS_CRYPTO_HEX_H

#include <cstddef>
#include <string>
#include <vector>

namespace cryptotest {

using Bytes = std::vector<unsigned char>;

inline Bytes FromHex(const std::string& hex) {
    auto nibble = [](char c) {
        return (c >= '0' && c <= '9')   ? c - '0'
               : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                        : c - 'A' + 10;
    };
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    }
    return bytes;
}

inline std::string ToHex(const unsigned char* data, std::size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < size; ++i) {
        hex += kDigits[data[i] >> 4];
        hex += kDigits[data[i] & 15];
    }
    return hex;
}

inline std::string ToHex(const Bytes& bytes) {
    return ToHex(bytes.data(), bytes.size());
}

}  // namespace cryptotest

#endif  // VELMORA_TESTS_CRYPTO_HEX_H

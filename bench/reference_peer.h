// The first call's peer from OpenSSL and RapidJSON: what a careful user would write to read
// QNConfig.json into the containers of the standard library. The simdjson peer shares its file
// read and its decryption.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

struct ReferenceSettings {
    std::string domain;
    bool isSingleProductId = false;
    int singleProductId = 0;
    std::map<std::string, int> productIds;
    std::map<std::string, std::string> homeForShow;
    std::map<std::string, std::string> customs;
    std::map<std::string, std::string> agentAddresses;
};

// The bytes of a regular file of at most the library's ceiling, read once by its size, with
// nSlack bytes of room behind them that are no part of it; false when it cannot be read whole.
bool ReadConfigFile(const std::filesystem::path& path, std::size_t nSlack, std::string* content,
                    std::size_t* nContent);

struct evp_cipher_st;

// OpenSSL's AES-128-CBC, fetched at the first use and kept, as a careful application keeps it.
const evp_cipher_st* AesCbcCipher();

// Decrypts the first nCipher bytes at pBytes in place with the payload's key and IV (EVP
// AES-128-CBC, PKCS#7 padding); *nPlain is the plain text's length. False on a bad padding.
bool DecryptPayloadInPlace(unsigned char* pBytes, std::size_t nCipher, std::size_t* nPlain);

// Reads the file as the library reads it: the payload member decoded and decrypted, the
// settings stored with the library's checks. False when the library would store nothing.
bool ReferenceLoad(const std::filesystem::path& path, ReferenceSettings* settings);

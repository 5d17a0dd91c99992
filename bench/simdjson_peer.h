// The first call's second peer: the fastest pipeline a user could assemble from Debian's
// packages. simdjson parses both documents, a Base64 decoder of its own (AVX2 where the
// processor has it) decodes the payload, OpenSSL's EVP AES-128-CBC decrypts it in place, and
// flat open-addressing maps store what the library stores.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "flat_text_map.h"

struct SimdjsonSettings {
    std::string domain;
    bool isSingleProductId = false;
    std::int32_t singleProductId = 0;
    flatmap::FlatTextMap<std::int32_t> productIds;
    flatmap::FlatTextMap<flatmap::TextRef> homeForShow;
    flatmap::FlatTextMap<flatmap::TextRef> customs;
    flatmap::FlatTextMap<flatmap::TextRef>
        agentAddresses;  // language + "_" + key, or the key alone for "Base"
};

// Reads the file as the library reads it, with the library's rules: the first member of a name
// counts, the types are checked, texts end at their first NUL. False when the library would
// store nothing.
bool SimdjsonLoad(const std::filesystem::path& path, SimdjsonSettings* settings);

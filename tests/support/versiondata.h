// The version data of a file through the platform's version functions: the real ones on Windows,
// ours elsewhere.
#ifndef VELMORA_TESTS_SUPPORT_VERSIONDATA_H
#define VELMORA_TESTS_SUPPORT_VERSIONDATA_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace testsupport {

// The version data of a file as GetFileVersionInfoW fills it; empty when either call fails.
inline std::vector<std::uint8_t> LoadVersionData(const std::wstring& path) {
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    if (size == 0) {
        return {};
    }
    std::vector<std::uint8_t> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) {
        return {};
    }
    return data;
}

}  // namespace testsupport

#endif  // VELMORA_TESTS_SUPPORT_VERSIONDATA_H

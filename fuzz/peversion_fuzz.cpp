// Arbitrary files through the version-resource reader and the package-note reader: whatever
// they find lies inside the bytes they were given, the values a version query asks for lie
// inside the block, and neither reader asks for more than its budget of bytes and requests. Files
// in which a version is found also go through the file-level calls and the version text, as a file
// on disk.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "platform/bytesource.h"
#include "platform/elfnote.h"
#include "platform/peversion.h"
#include "platform/platform.h"
#include "public/util/common.h"

namespace {

using fuzzsupport::Require;

const wchar_t* const kSubBlocks[] = {
    L"\\",
    L"\\VarFileInfo\\Translation",
    L"\\StringFileInfo\\040904b0\\ProductVersion",
    L"\\StringFileInfo\\040904B0\\FileVersion",
    L"\\\\StringFileInfo\\\\040904b0\\CompanyName\\",
};

std::string g_strImageDirectory;
std::string g_strImagePath;

void RemoveImageFile() {
    std::remove(g_strImagePath.c_str());
    rmdir(g_strImageDirectory.c_str());
}

std::wstring WidePath(const std::string& strPath) {
    return std::wstring(strPath.begin(), strPath.end());  // an ASCII path
}

// The image as a file, read back through the version calls a caller on Windows makes.
void CheckFileLevel(const std::uint8_t* data, std::size_t size) {
    FILE* pFile = std::fopen(g_strImagePath.c_str(), "wb");
    Require(pFile != nullptr);
    Require(std::fwrite(data, 1, size, pFile) == size);
    std::fclose(pFile);
    const std::wstring wsPath = WidePath(g_strImagePath);

    const DWORD dwSize = GetFileVersionInfoSizeW(wsPath.c_str(), nullptr);
    if (dwSize != 0) {
        std::vector<std::uint8_t> info(dwSize);
        Require(GetFileVersionInfoW(wsPath.c_str(), 0, dwSize, info.data()) != FALSE);
        for (const wchar_t* szSubBlock : kSubBlocks) {
            LPVOID pValue = nullptr;
            UINT nLength = 0;
            if (VerQueryValueW(info.data(), szSubBlock, &pValue, &nLength) && pValue != nullptr) {
                const auto* pByte = static_cast<const std::uint8_t*>(pValue);
                Require(pByte >= info.data() && pByte <= info.data() + info.size());
            }
        }
    }
    for (const int fieldCount : {3, 4}) {
        const std::wstring wsVersion = GetVersionText(wsPath, fieldCount);
        for (const wchar_t ch : wsVersion) {
            Require(ch == L'.' || (ch >= L'0' && ch <= L'9'));
        }
    }
}

// Bytes in memory that count what the readers ask of them.
class CountedBytes : public platform::MemoryBytes {
public:
    using MemoryBytes::MemoryBytes;

    bool Read(std::uint64_t offset, void* out, std::size_t length) override {
        bytes += length;
        ++requests;
        return MemoryBytes::Read(offset, out, length);
    }

    std::uint64_t bytes = 0;
    std::uint64_t requests = 0;
};

// A file that the note reader finds a version in must also give it through the version calls.
void CheckPackageNote(const std::uint8_t* data, std::size_t size) {
    CountedBytes bytes(data, size);
    const platform::elf::PackageVersionRead read = platform::elf::ReadPackageVersion(bytes);
    // The identification bytes are read before the budget starts.
    Require(bytes.requests <= platform::elf::kVersionReadRequests + 1);
    Require(bytes.bytes <= platform::elf::kVersionReadBytes + 16);
    if (read.outcome != platform::elf::PackageVersionOutcome::Found) {
        return;
    }
    const platform::pe::VersionNumbers version = read.version;
    CheckFileLevel(data, size);
    std::wstring wsExpected;
    for (const std::uint16_t number : version) {
        wsExpected += (wsExpected.empty() ? L"" : L".") + std::to_wstring(number);
    }
    Require(GetVersionText(WidePath(g_strImagePath), 4) == wsExpected);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::SilenceAssertions();
    char szDirectory[] = "/tmp/velmora-fuzz-pe-XXXXXX";
    Require(mkdtemp(szDirectory) != nullptr);
    g_strImageDirectory = szDirectory;
    g_strImagePath = g_strImageDirectory + "/image.exe";
    std::atexit(RemoveImageFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::pe::VersionBlockLocation location;
    CountedBytes image(data, size);
    const bool found = platform::pe::FindVersionBlock(image, &location);
    Require(image.requests <= platform::pe::kVersionBlockSearchRequests);
    if (!found) {
        CheckPackageNote(data, size);
        return 0;
    }
    Require(location.offset <= size && location.size <= size - location.offset);

    const std::uint8_t* pBlock = data + location.offset;
    for (const wchar_t* szSubBlock : kSubBlocks) {
        platform::pe::VersionValue value;
        if (platform::pe::FindVersionValue(pBlock, location.size, szSubBlock, &value)) {
            Require(value.offset <= location.size &&
                    value.byteSize <= location.size - value.offset);
        }
    }
    CheckFileLevel(data, size);
    return 0;
}

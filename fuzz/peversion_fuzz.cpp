// Arbitrary files through the version-resource reader: whatever it finds lies inside the bytes
// it was given, and the values a version query asks for lie inside the block.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "platform/peversion.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::SilenceAssertions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzsupport::Require;
    platform::pe::VersionBlockLocation location;
    if (!platform::pe::FindVersionBlock(data, size, &location)) {
        return 0;
    }
    Require(location.offset <= size && location.size <= size - location.offset);

    static const wchar_t* const kSubBlocks[] = {
        L"\\",
        L"\\VarFileInfo\\Translation",
        L"\\StringFileInfo\\040904b0\\ProductVersion",
        L"\\StringFileInfo\\040904B0\\FileVersion",
        L"\\\\StringFileInfo\\\\040904b0\\CompanyName\\",
    };
    const std::uint8_t* pBlock = data + location.offset;
    for (const wchar_t* szSubBlock : kSubBlocks) {
        platform::pe::VersionValue value;
        if (platform::pe::FindVersionValue(pBlock, location.size, szSubBlock, &value)) {
            Require(value.offset <= location.size &&
                    value.byteSize <= location.size - value.offset);
        }
    }
    return 0;
}

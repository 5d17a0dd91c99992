#include "support/pebuilder.h"

#include <algorithm>
#include <tuple>

namespace testsupport {
namespace {

constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionAlignment = 0x1000;
constexpr std::uint32_t kPeHeaderOffset = 0x80;
constexpr std::uint32_t kTextRva = 0x1000;
constexpr std::uint32_t kTextRaw = 0x200;
constexpr std::uint32_t kResourceRva = 0x2000;
constexpr std::uint32_t kResourceRaw = 0x400;

constexpr std::uint32_t AlignUp(std::uint32_t value, std::uint32_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Little-endian writes into a growing byte string.
class Bytes {
public:
    std::string& Data() { return m_data; }
    std::size_t Size() const { return m_data.size(); }

    void U8(std::uint8_t value) { m_data.push_back(static_cast<char>(value)); }
    void U16(std::uint16_t value) {
        U8(static_cast<std::uint8_t>(value));
        U8(static_cast<std::uint8_t>(value >> 8));
    }
    void U32(std::uint32_t value) {
        U16(static_cast<std::uint16_t>(value));
        U16(static_cast<std::uint16_t>(value >> 16));
    }
    void U64(std::uint64_t value) {
        U32(static_cast<std::uint32_t>(value));
        U32(static_cast<std::uint32_t>(value >> 32));
    }
    void Text(const std::wstring& text) {
        for (wchar_t unit : text) {
            U16(static_cast<std::uint16_t>(unit));
        }
        U16(0);
    }
    void Raw(const std::string& bytes) { m_data += bytes; }
    void PadTo(std::size_t alignment) {
        while (m_data.size() % alignment != 0) {
            U8(0);
        }
    }
    void ZerosTo(std::size_t size) { m_data.resize(size, '\0'); }
    void PutU16(std::size_t offset, std::uint16_t value) {
        m_data[offset] = static_cast<char>(value);
        m_data[offset + 1] = static_cast<char>(value >> 8);
    }
    void PutU32(std::size_t offset, std::uint32_t value) {
        PutU16(offset, static_cast<std::uint16_t>(value));
        PutU16(offset + 2, static_cast<std::uint16_t>(value >> 16));
    }

private:
    std::string m_data;
};

// One node of a version block: wLength, wValueLength, wType, key, value, children, each part
// starting on a 4-byte boundary. wValueLength counts UTF-16 units for text and bytes otherwise.
std::string VersionNode(const std::wstring& key, bool isText, std::uint16_t valueLength,
                        const std::string& value, const std::vector<std::string>& children) {
    Bytes node;
    node.U16(0);
    node.U16(valueLength);
    node.U16(isText ? 1 : 0);
    node.Text(key);
    node.PadTo(4);
    node.Raw(value);
    for (const std::string& child : children) {
        node.PadTo(4);
        node.Raw(child);
    }
    node.PutU16(0, static_cast<std::uint16_t>(node.Size()));
    return node.Data();
}

std::string FixedFileInfo(const PeVersionSpec& spec) {
    const auto& file = spec.fileVersion;
    const auto& product = spec.productVersion;
    Bytes fixed;
    fixed.U32(0xFEEF04BD);  // signature
    fixed.U32(0x00010000);  // structure version 1.0
    fixed.U32((std::uint32_t{file[0]} << 16) | file[1]);
    fixed.U32((std::uint32_t{file[2]} << 16) | file[3]);
    fixed.U32((std::uint32_t{product[0]} << 16) | product[1]);
    fixed.U32((std::uint32_t{product[2]} << 16) | product[3]);
    fixed.U32(0x3F);        // flags mask
    fixed.U32(0);           // flags
    fixed.U32(0x00040004);  // VOS_NT_WINDOWS32
    fixed.U32(1);           // VFT_APP
    fixed.U32(0);           // subtype
    fixed.U32(0);           // date
    fixed.U32(0);
    return fixed.Data();
}

// "040904b0": language and code page as eight lower-case hexadecimal digits.
std::wstring StringTableName(const PeVersionSpec& spec) {
    const std::uint32_t value = (std::uint32_t{spec.language} << 16) | spec.codePage;
    std::wstring name;
    for (int shift = 28; shift >= 0; shift -= 4) {
        name.push_back(L"0123456789abcdef"[(value >> shift) & 0xF]);
    }
    return name;
}

std::string Manifest() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"/>\n";
}

// A resource to place in the directory tree.
struct Resource {
    std::uint32_t type;
    std::uint32_t name;
    std::uint16_t language;
    std::string data;
    bool isSpecVersion;  // the version resource whose parts the layout reports
};

// The .rsrc section: the type directory, one name directory per type, one language directory
// per name, then the data entries and the data. Entries of each directory are sorted by id, as
// the loader expects; offsets in the tree are relative to the section's start.
std::string ResourceSection(std::vector<Resource> resources, PeLayout* layout) {
    std::sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
        return std::tie(a.type, a.name, a.language) < std::tie(b.type, b.name, b.language);
    });
    // Group boundaries: the resources [typeStarts[t], typeStarts[t + 1]) share a type, and
    // likewise for names.
    std::vector<std::size_t> typeStarts;
    std::vector<std::size_t> nameStarts;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        if (i == 0 || resources[i].type != resources[i - 1].type) {
            typeStarts.push_back(i);
            nameStarts.push_back(i);
        } else if (resources[i].name != resources[i - 1].name) {
            nameStarts.push_back(i);
        }
    }
    const std::size_t count = resources.size();
    const std::uint32_t rootSize = static_cast<std::uint32_t>(16 + 8 * typeStarts.size());
    // Name directory of type group t, language directory of name group n, data entry of i.
    std::vector<std::uint32_t> nameDirectories;
    std::vector<std::uint32_t> languageDirectories;
    std::uint32_t offset = rootSize;
    for (std::size_t t = 0; t < typeStarts.size(); ++t) {
        nameDirectories.push_back(offset);
        const std::size_t typeEnd = t + 1 < typeStarts.size() ? typeStarts[t + 1] : count;
        std::uint32_t names = 0;
        for (std::size_t n : nameStarts) {
            names += n >= typeStarts[t] && n < typeEnd ? 1 : 0;
        }
        offset += 16 + 8 * names;
    }
    for (std::size_t n = 0; n < nameStarts.size(); ++n) {
        languageDirectories.push_back(offset);
        const std::size_t nameEnd = n + 1 < nameStarts.size() ? nameStarts[n + 1] : count;
        offset += static_cast<std::uint32_t>(16 + 8 * (nameEnd - nameStarts[n]));
    }
    const std::uint32_t entriesStart = offset;
    std::vector<std::uint32_t> dataOffsets;
    offset = entriesStart + static_cast<std::uint32_t>(16 * count);
    for (const Resource& resource : resources) {
        dataOffsets.push_back(offset);
        offset = AlignUp(offset + static_cast<std::uint32_t>(resource.data.size()), 8);
    }

    auto directory = [](Bytes& out, std::size_t idEntries) {
        out.U32(0);  // characteristics
        out.U32(0);  // time stamp
        out.U16(0);  // version
        out.U16(0);
        out.U16(0);  // named entries
        out.U16(static_cast<std::uint16_t>(idEntries));
    };
    Bytes section;
    directory(section, typeStarts.size());
    for (std::size_t t = 0; t < typeStarts.size(); ++t) {
        if (resources[typeStarts[t]].type == 16) {
            layout->versionTypeEntry = kResourceRaw + section.Size();
            layout->versionNames = kResourceRaw + nameDirectories[t];
        }
        section.U32(resources[typeStarts[t]].type);
        section.U32(0x80000000u | nameDirectories[t]);
    }
    for (std::size_t t = 0; t < typeStarts.size(); ++t) {
        const std::size_t typeEnd = t + 1 < typeStarts.size() ? typeStarts[t + 1] : count;
        std::vector<std::size_t> names;
        for (std::size_t n = 0; n < nameStarts.size(); ++n) {
            if (nameStarts[n] >= typeStarts[t] && nameStarts[n] < typeEnd) {
                names.push_back(n);
            }
        }
        directory(section, names.size());
        for (std::size_t n : names) {
            section.U32(resources[nameStarts[n]].name);
            section.U32(0x80000000u | languageDirectories[n]);
        }
    }
    for (std::size_t n = 0; n < nameStarts.size(); ++n) {
        const std::size_t nameEnd = n + 1 < nameStarts.size() ? nameStarts[n + 1] : count;
        directory(section, nameEnd - nameStarts[n]);
        for (std::size_t i = nameStarts[n]; i < nameEnd; ++i) {
            if (resources[i].isSpecVersion) {
                layout->versionLanguages = kResourceRaw + languageDirectories[n];
            }
            section.U32(resources[i].language);
            section.U32(entriesStart + static_cast<std::uint32_t>(16 * i));
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        section.U32(kResourceRva + dataOffsets[i]);
        section.U32(static_cast<std::uint32_t>(resources[i].data.size()));
        section.U32(0);  // code page
        section.U32(0);
    }
    for (std::size_t i = 0; i < count; ++i) {
        section.ZerosTo(dataOffsets[i]);
        section.Raw(resources[i].data);
        if (resources[i].isSpecVersion) {
            layout->versionDataEntry = kResourceRaw + entriesStart + 16 * i;
            layout->versionBlock = kResourceRaw + dataOffsets[i];
            layout->versionBlockSize = resources[i].data.size();
        }
    }
    return section.Data();
}

void SectionHeader(Bytes& out, const char* name, std::uint32_t virtualSize, std::uint32_t rva,
                   std::uint32_t rawSize, std::uint32_t rawPointer, std::uint32_t flags) {
    std::string padded(name);
    padded.resize(8, '\0');
    out.Raw(padded);
    out.U32(virtualSize);
    out.U32(rva);
    out.U32(rawSize);
    out.U32(rawPointer);
    out.U32(0);  // relocations
    out.U32(0);  // line numbers
    out.U16(0);
    out.U16(0);
    out.U32(flags);
}

// The VS_VERSIONINFO block of a spec.
std::string BuildVersionBlock(const PeVersionSpec& spec) {
    std::vector<std::string> children;
    if (!spec.strings.empty()) {
        std::vector<std::string> strings;
        for (const auto& [key, value] : spec.strings) {
            Bytes text;
            text.Text(value);
            strings.push_back(VersionNode(key, true, static_cast<std::uint16_t>(value.size() + 1),
                                          text.Data(), {}));
        }
        const std::string table = VersionNode(StringTableName(spec), true, 0, "", strings);
        children.push_back(VersionNode(L"StringFileInfo", true, 0, "", {table}));
    }
    Bytes translation;
    translation.U16(spec.language);
    translation.U16(spec.codePage);
    const std::string var = VersionNode(L"Translation", false, 4, translation.Data(), {});
    children.push_back(VersionNode(L"VarFileInfo", true, 0, "", {var}));
    const std::string fixed = FixedFileInfo(spec);
    return VersionNode(L"VS_VERSION_INFO", false, static_cast<std::uint16_t>(fixed.size()), fixed,
                       children);
}

}  // namespace

PeImage BuildPeImage(const PeVersionSpec& spec, const std::vector<PeVersionSpec>& otherLanguages) {
    PeImage image;
    PeLayout& layout = image.layout;
    std::vector<Resource> resources;
    if (spec.withVersionResource) {
        resources.push_back({16, 1, spec.language, BuildVersionBlock(spec), true});
    }
    for (const PeVersionSpec& other : otherLanguages) {
        resources.push_back({16, 1, other.language, BuildVersionBlock(other), false});
    }
    resources.push_back({24, 1, 0x0409, Manifest(), false});
    const std::string resourceSection = ResourceSection(resources, &layout);
    const std::uint32_t resourceRawSize =
        AlignUp(static_cast<std::uint32_t>(resourceSection.size()), kFileAlignment);
    const std::uint32_t optionalHeaderSize = spec.is64Bit ? 240 : 224;

    Bytes out;
    out.U16(0x5A4D);  // "MZ"
    out.ZerosTo(0x3C);
    out.U32(kPeHeaderOffset);
    out.ZerosTo(kPeHeaderOffset);

    layout.peHeader = out.Size();
    out.U32(0x00004550);  // "PE\0\0"
    out.U16(spec.is64Bit ? 0x8664 : 0x014C);
    out.U16(2);  // sections
    out.U32(0);  // time stamp
    out.U32(0);  // symbol table
    out.U32(0);
    out.U16(static_cast<std::uint16_t>(optionalHeaderSize));
    out.U16(spec.is64Bit ? 0x0022 : 0x0102);  // executable; large-address-aware / 32-bit

    layout.optionalHeader = out.Size();
    out.U16(spec.is64Bit ? 0x20B : 0x10B);
    out.U8(2);  // linker version
    out.U8(30);
    out.U32(kFileAlignment);   // size of code
    out.U32(resourceRawSize);  // size of initialised data
    out.U32(0);                // size of uninitialised data
    out.U32(kTextRva);         // entry point
    out.U32(kTextRva);         // base of code
    if (spec.is64Bit) {
        out.U64(0x140000000ull);  // image base
    } else {
        out.U32(kResourceRva);  // base of data
        out.U32(0x400000);      // image base
    }
    out.U32(kSectionAlignment);
    out.U32(kFileAlignment);
    out.U16(spec.is64Bit ? 5 : 4);  // operating system version
    out.U16(spec.is64Bit ? 2 : 0);
    out.U16(0);  // image version
    out.U16(0);
    out.U16(spec.is64Bit ? 5 : 4);  // subsystem version
    out.U16(spec.is64Bit ? 2 : 0);
    out.U32(0);                                                           // Win32 version value
    out.U32(kResourceRva + AlignUp(resourceRawSize, kSectionAlignment));  // size of image
    out.U32(kTextRaw);                                                    // size of headers
    out.U32(0);                                                           // checksum
    out.U16(3);                                                           // console subsystem
    out.U16(0);                                                           // DLL characteristics
    for (std::uint64_t size : {0x100000ull, 0x1000ull, 0x100000ull, 0x1000ull}) {
        if (spec.is64Bit) {
            out.U64(size);  // stack and heap reserve and commit
        } else {
            out.U32(static_cast<std::uint32_t>(size));
        }
    }
    out.U32(0);   // loader flags
    out.U32(16);  // data directories
    layout.dataDirectories = out.Size();
    for (std::uint32_t i = 0; i < 16; ++i) {
        out.U32(i == 2 ? kResourceRva : 0);
        out.U32(i == 2 ? static_cast<std::uint32_t>(resourceSection.size()) : 0);
    }

    layout.sectionTable = out.Size();
    SectionHeader(out, ".text", 1, kTextRva, kFileAlignment, kTextRaw, 0x60000020);
    SectionHeader(out, ".rsrc", static_cast<std::uint32_t>(resourceSection.size()), kResourceRva,
                  resourceRawSize, kResourceRaw, 0x40000040);
    out.ZerosTo(kTextRaw);
    out.U8(0xC3);  // ret
    out.ZerosTo(kResourceRaw);
    layout.resourceSection = out.Size();
    out.Raw(resourceSection);
    out.ZerosTo(kResourceRaw + resourceRawSize);
    image.bytes = std::move(out.Data());
    return image;
}

std::wstring WriteFileOf(const TempDir& directory, const std::string& name,
                         const std::string& bytes) {
    directory.WriteFile(name, bytes);
    return directory.WidePath(name);
}

PeVersionSpec DistinctVersions(bool is64Bit) {
    PeVersionSpec spec;
    spec.is64Bit = is64Bit;
    spec.fileVersion = {1, 2, 3, 4};
    spec.productVersion = {2, 5, 14, 301};
    spec.strings = {{L"FileVersion", L"1.2.3.4"}, {L"ProductVersion", L"2.5.14.301"}};
    return spec;
}

}  // namespace testsupport

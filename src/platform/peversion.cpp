#include "platform/peversion.h"

namespace platform {
namespace pe {
namespace {

// Bounds-checked little-endian reads from the window [base, base + size) of a byte source: a
// read that does not fit fails instead of reaching outside the window. Offsets are 64-bit so
// that no sum of 32-bit fields from the file can wrap. A reader given a budget of requests,
// which readers of one search share, fails every read once it is spent.
class ByteReader {
public:
    ByteReader(ByteSource& source, std::uint64_t base, std::uint64_t size,
               std::uint64_t* requests = nullptr)
        : m_source(source), m_base(base), m_size(size), m_requests(requests) {}

    std::uint64_t Size() const { return m_size; }

    bool Fits(std::uint64_t offset, std::uint64_t length) const {
        return offset <= m_size && length <= m_size - offset;
    }

    bool U16(std::uint64_t offset, std::uint16_t* value) const {
        std::uint8_t bytes[2];
        if (m_requests != nullptr) {
            if (*m_requests == 0) {
                return false;
            }
            --*m_requests;
        }
        if (!Fits(offset, 2) || !m_source.Read(m_base + offset, bytes, 2)) {
            return false;
        }
        *value = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
        return true;
    }

    bool U32(std::uint64_t offset, std::uint32_t* value) const {
        std::uint16_t low = 0;
        std::uint16_t high = 0;
        if (!U16(offset, &low) || !U16(offset + 2, &high)) {
            return false;
        }
        *value = low | (std::uint32_t{high} << 16);
        return true;
    }

private:
    ByteSource& m_source;
    std::uint64_t m_base;
    std::uint64_t m_size;
    std::uint64_t* m_requests;
};

constexpr std::uint16_t kDosSignature = 0x5A4D;     // "MZ"
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint64_t kNewHeaderOffsetField = 0x3C;
constexpr std::uint64_t kFileHeaderSize = 20;
constexpr std::uint64_t kSectionHeaderSize = 40;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint32_t kDataDirectorySize = 8;

constexpr std::uint64_t kResourceDirectorySize = 16;
constexpr std::uint64_t kResourceEntrySize = 8;
constexpr std::uint64_t kResourceDataEntrySize = 16;
constexpr std::uint32_t kResourceSubdirectoryBit = 0x80000000u;
constexpr std::uint32_t kVersionType = 16;            // RT_VERSION
constexpr std::uint32_t kVersionName = 1;             // VS_VERSION_INFO
constexpr std::uint32_t kPreferredLanguage = 0x0409;  // US English

// Every node of a version block starts with wLength, wValueLength and wType, then its key.
constexpr std::uint64_t kNodeHeaderSize = 6;

constexpr std::uint64_t Align4(std::uint64_t value) {
    return (value + 3) & ~std::uint64_t{3};
}

// Maps relative virtual addresses to file offsets through the section table. Only the part of
// a section's raw data that the file really holds counts.
class SectionMap {
public:
    SectionMap(const ByteReader& image, std::uint64_t tableOffset, std::uint16_t count)
        : m_image(image), m_tableOffset(tableOffset), m_count(count) {}

    bool Valid() const { return m_image.Fits(m_tableOffset, m_count * kSectionHeaderSize); }

    // The file offset of [rva, rva + length) when one section holds all of it, and how many
    // bytes of that section follow the offset.
    bool Map(std::uint32_t rva, std::uint32_t length, std::uint64_t* fileOffset,
             std::uint64_t* available) const {
        for (std::uint16_t index = 0; index < m_count; ++index) {
            const std::uint64_t header = m_tableOffset + index * kSectionHeaderSize;
            std::uint32_t virtualAddress = 0;
            std::uint32_t rawSize = 0;
            std::uint32_t rawPointer = 0;
            if (!m_image.U32(header + 12, &virtualAddress) || !m_image.U32(header + 16, &rawSize) ||
                !m_image.U32(header + 20, &rawPointer) || rva < virtualAddress ||
                rawPointer >= m_image.Size()) {
                continue;
            }
            const std::uint64_t inFile = m_image.Size() - rawPointer;
            const std::uint64_t held = rawSize < inFile ? rawSize : inFile;
            const std::uint64_t delta = rva - virtualAddress;
            if (delta >= held || length > held - delta) {
                continue;
            }
            *fileOffset = rawPointer + delta;
            *available = held - delta;
            return true;
        }
        return false;
    }

private:
    const ByteReader& m_image;
    std::uint64_t m_tableOffset;
    std::uint16_t m_count;
};

// The target of the entry with the numeric id `id` in the resource directory at `directory`
// (offsets relative to the start of the resource data), when it is a subdirectory exactly if
// `subdirectory` says so.
bool FindResourceEntry(const ByteReader& resources, std::uint64_t directory, std::uint32_t id,
                       bool subdirectory, std::uint32_t* target) {
    std::uint16_t named = 0;
    std::uint16_t numbered = 0;
    if (!resources.U16(directory + 12, &named) || !resources.U16(directory + 14, &numbered)) {
        return false;
    }
    const std::uint32_t count = std::uint32_t{named} + numbered;
    for (std::uint32_t index = 0; index < count; ++index) {
        const std::uint64_t entry = directory + kResourceDirectorySize + index * kResourceEntrySize;
        std::uint32_t name = 0;
        std::uint32_t offset = 0;
        if (!resources.U32(entry, &name) || !resources.U32(entry + 4, &offset)) {
            return false;
        }
        if (name == id) {
            *target = offset & ~kResourceSubdirectoryBit;
            return ((offset & kResourceSubdirectoryBit) != 0) == subdirectory;
        }
    }
    return false;
}

// The data entry of the preferred language in the language directory, else of its first.
bool FindLanguageEntry(const ByteReader& resources, std::uint64_t directory,
                       std::uint32_t* target) {
    if (FindResourceEntry(resources, directory, kPreferredLanguage, false, target)) {
        return true;
    }
    std::uint16_t named = 0;
    std::uint16_t numbered = 0;
    std::uint32_t offset = 0;
    if (!resources.U16(directory + 12, &named) || !resources.U16(directory + 14, &numbered) ||
        named + numbered == 0 || !resources.U32(directory + kResourceDirectorySize + 4, &offset) ||
        (offset & kResourceSubdirectoryBit) != 0) {
        return false;
    }
    *target = offset;
    return true;
}

// A parsed node of a version block: the root VS_VERSIONINFO or any node below it.
struct Node {
    std::uint64_t end;  // offset + wLength
    std::uint64_t keyOffset;
    std::uint64_t keyUnits;
    std::uint64_t valueOffset;
    std::uint64_t valueSize;
    std::uint16_t valueLength;
    bool isText;
};

// Parses the node at `offset`, which must lie wholly before `limit`.
bool ParseNode(const ByteReader& block, std::uint64_t offset, std::uint64_t limit, Node* node) {
    std::uint16_t length = 0;
    std::uint16_t type = 0;
    if (!block.U16(offset, &length) || !block.U16(offset + 2, &node->valueLength) ||
        !block.U16(offset + 4, &type) || length < kNodeHeaderSize || offset + length > limit) {
        return false;
    }
    node->end = offset + length;
    node->isText = type != 0;
    node->keyOffset = offset + kNodeHeaderSize;
    node->keyUnits = 0;
    for (std::uint64_t at = node->keyOffset;; at += 2) {
        std::uint16_t unit = 0;
        if (at + 2 > node->end || !block.U16(at, &unit)) {
            return false;  // the key runs past its node
        }
        if (unit == 0) {
            node->valueOffset = Align4(at + 2);
            break;
        }
        ++node->keyUnits;
    }
    node->valueSize = std::uint64_t{node->valueLength} * (node->isText ? 2 : 1);
    if (node->valueSize == 0 && node->valueOffset > node->end) {
        node->valueOffset = node->end;  // an empty value may not point past its node
    }
    return node->valueOffset + node->valueSize <= node->end;
}

std::uint32_t FoldAscii(std::uint32_t unit) {
    return unit >= 'A' && unit <= 'Z' ? unit - 'A' + 'a' : unit;
}

bool KeyEquals(const ByteReader& block, const Node& node, const std::wstring& key,
               std::size_t keyStart, std::size_t keyLength) {
    if (node.keyUnits != keyLength) {
        return false;
    }
    for (std::size_t index = 0; index < keyLength; ++index) {
        std::uint16_t unit = 0;
        block.U16(node.keyOffset + 2 * index, &unit);
        const auto wanted = static_cast<std::uint32_t>(key[keyStart + index]) & 0xFFFF;
        if (FoldAscii(unit) != FoldAscii(wanted)) {
            return false;
        }
    }
    return true;
}

// The child of `parent` whose key is key[keyStart, keyStart + keyLength). Every step moves at
// least one node header forward inside the parent, so the walk ends.
bool FindChild(const ByteReader& block, const Node& parent, const std::wstring& key,
               std::size_t keyStart, std::size_t keyLength, Node* child) {
    std::uint64_t offset = Align4(parent.valueOffset + parent.valueSize);
    while (offset < parent.end) {
        if (!ParseNode(block, offset, parent.end, child)) {
            return false;
        }
        if (KeyEquals(block, *child, key, keyStart, keyLength)) {
            return true;
        }
        offset = Align4(child->end);
    }
    return false;
}

}  // namespace

bool FindVersionBlock(ByteSource& image, VersionBlockLocation* location) {
    std::uint64_t requests = kVersionBlockSearchRequests;
    const ByteReader file(image, 0, image.Size(), &requests);
    std::uint16_t dosSignature = 0;
    std::uint32_t peOffset = 0;
    std::uint32_t peSignature = 0;
    if (!file.U16(0, &dosSignature) || dosSignature != kDosSignature ||
        !file.U32(kNewHeaderOffsetField, &peOffset) || !file.U32(peOffset, &peSignature) ||
        peSignature != kPeSignature) {
        return false;
    }
    const std::uint64_t fileHeader = std::uint64_t{peOffset} + 4;
    const std::uint64_t optionalHeader = fileHeader + kFileHeaderSize;
    std::uint16_t sectionCount = 0;
    std::uint16_t optionalHeaderSize = 0;
    std::uint16_t magic = 0;
    if (!file.U16(fileHeader + 2, &sectionCount) ||
        !file.U16(fileHeader + 16, &optionalHeaderSize) || !file.U16(optionalHeader, &magic) ||
        (magic != kPe32Magic && magic != kPe32PlusMagic)) {
        return false;
    }
    // The data directories follow the fields whose widths differ between PE32 and PE32+.
    const std::uint32_t directoryCountField = magic == kPe32Magic ? 92 : 108;
    const std::uint32_t resourceField =
        directoryCountField + 4 + kResourceDirectoryIndex * kDataDirectorySize;
    std::uint32_t directoryCount = 0;
    std::uint32_t resourceRva = 0;
    if (optionalHeaderSize < resourceField + kDataDirectorySize ||
        !file.Fits(optionalHeader, optionalHeaderSize) ||
        !file.U32(optionalHeader + directoryCountField, &directoryCount) ||
        directoryCount <= kResourceDirectoryIndex ||
        !file.U32(optionalHeader + resourceField, &resourceRva) || resourceRva == 0) {
        return false;
    }

    const SectionMap sections(file, optionalHeader + optionalHeaderSize, sectionCount);
    std::uint64_t resourceOffset = 0;
    std::uint64_t resourceAvailable = 0;
    if (!sections.Valid() ||
        !sections.Map(resourceRva, kResourceDirectorySize, &resourceOffset, &resourceAvailable)) {
        return false;
    }
    // The directory tree addresses everything relative to its own start and may fill the rest
    // of its section.
    const ByteReader resources(image, resourceOffset, resourceAvailable, &requests);
    std::uint32_t namesDirectory = 0;
    std::uint32_t languagesDirectory = 0;
    std::uint32_t dataEntry = 0;
    std::uint32_t dataRva = 0;
    std::uint32_t dataSize = 0;
    std::uint64_t dataOffset = 0;
    std::uint64_t dataAvailable = 0;
    std::uint16_t blockLength = 0;
    if (!FindResourceEntry(resources, 0, kVersionType, true, &namesDirectory) ||
        !FindResourceEntry(resources, namesDirectory, kVersionName, true, &languagesDirectory) ||
        !FindLanguageEntry(resources, languagesDirectory, &dataEntry) ||
        !resources.Fits(dataEntry, kResourceDataEntrySize) || !resources.U32(dataEntry, &dataRva) ||
        !resources.U32(dataEntry + 4ull, &dataSize) ||
        !sections.Map(dataRva, dataSize, &dataOffset, &dataAvailable) ||
        !file.U16(dataOffset, &blockLength) || blockLength < kNodeHeaderSize ||
        blockLength > dataSize) {
        return false;
    }
    location->offset = static_cast<std::size_t>(dataOffset);  // below 4 GiB, as PE offsets are
    location->size = blockLength;
    return true;
}

bool FindVersionBlock(const std::uint8_t* image, std::size_t imageSize,
                      VersionBlockLocation* location) {
    MemoryBytes bytes(image, imageSize);
    return FindVersionBlock(bytes, location);
}

bool FindVersionValue(const std::uint8_t* block, std::size_t blockSize,
                      const std::wstring& subBlock, VersionValue* value) {
    MemoryBytes bytes(block, blockSize);
    const ByteReader reader(bytes, 0, bytes.Size());
    Node node;
    if (!ParseNode(reader, 0, reader.Size(), &node)) {
        return false;
    }
    std::size_t start = 0;
    while (start < subBlock.size()) {
        std::size_t stop = subBlock.find(L'\\', start);
        if (stop == std::wstring::npos) {
            stop = subBlock.size();
        }
        if (stop > start) {
            const Node parent = node;
            if (!FindChild(reader, parent, subBlock, start, stop - start, &node)) {
                return false;
            }
        }
        start = stop + 1;
    }
    value->offset = static_cast<std::size_t>(node.valueOffset);
    value->byteSize = static_cast<std::size_t>(node.valueSize);
    value->valueLength = node.valueLength;
    value->isText = node.isText;
    return true;
}

std::vector<std::uint8_t> BuildVersionBlock(const VersionNumbers& version) {
    static const char16_t kKey[] = u"VS_VERSION_INFO";
    constexpr std::uint32_t kFixedSignature = 0xFEEF04BDu;
    constexpr std::uint32_t kFixedStructVersion = 0x00010000u;
    constexpr std::size_t kFixedSize = 13 * 4;  // VS_FIXEDFILEINFO
    const std::size_t valueOffset = Align4(kNodeHeaderSize + sizeof kKey);
    std::vector<std::uint8_t> block(valueOffset + kFixedSize, 0);
    auto put16 = [&block](std::size_t offset, std::uint32_t value) {
        block[offset] = static_cast<std::uint8_t>(value);
        block[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    auto put32 = [&put16](std::size_t offset, std::uint32_t value) {
        put16(offset, value & 0xFFFF);
        put16(offset + 2, value >> 16);
    };
    put16(0, static_cast<std::uint32_t>(block.size()));
    put16(2, kFixedSize);
    for (std::size_t unit = 0; kKey[unit] != 0; ++unit) {
        put16(kNodeHeaderSize + 2 * unit, kKey[unit]);
    }
    const std::uint32_t high = std::uint32_t{version[0]} << 16 | version[1];
    const std::uint32_t low = std::uint32_t{version[2]} << 16 | version[3];
    put32(valueOffset, kFixedSignature);
    put32(valueOffset + 4, kFixedStructVersion);
    for (const std::size_t field : {8, 16}) {  // the file version, then the product version
        put32(valueOffset + field, high);
        put32(valueOffset + field + 4, low);
    }
    return block;
}

}  // namespace pe
}  // namespace platform

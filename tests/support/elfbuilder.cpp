#include "support/elfbuilder.h"

namespace testsupport {
namespace {

// Writes unsigned fields in either byte order into a growing byte string.
class Fields {
public:
    explicit Fields(bool bigEndian) : m_bigEndian(bigEndian) {}

    std::string& Data() { return m_data; }
    std::size_t Size() const { return m_data.size(); }

    void Unsigned(std::uint64_t value, std::size_t width) {
        for (std::size_t index = 0; index < width; ++index) {
            const std::size_t shift = 8 * (m_bigEndian ? width - 1 - index : index);
            m_data.push_back(static_cast<char>(value >> shift));
        }
    }
    void Raw(const std::string& bytes) { m_data += bytes; }
    void PadTo(std::size_t alignment) {
        while (m_data.size() % alignment != 0) {
            m_data.push_back('\0');
        }
    }

private:
    bool m_bigEndian;
    std::string m_data;
};

constexpr std::uint32_t kSectionNote = 7;
constexpr std::uint32_t kSegmentNote = 4;

}  // namespace

ElfNote PackageNote(const std::string& json) {
    return {"FDO", 0xcafe1a7eu, json + std::string(1, '\0')};
}

ElfImage BuildElfImage(const ElfSpec& spec) {
    const std::size_t word = spec.is64Bit ? 8 : 4;
    const std::size_t headerSize = spec.is64Bit ? 64 : 52;
    const std::size_t programEntrySize = spec.is64Bit ? 56 : 32;
    const std::size_t sectionEntrySize = spec.is64Bit ? 64 : 40;
    const std::size_t areaCount = spec.noteAreas.size();

    // The note areas first, after the headers, so that the tables can point at them.
    Fields notes(spec.bigEndian);
    ElfImage image;
    std::vector<std::size_t> areaOffsets;
    std::vector<std::size_t> areaSizes;
    const std::size_t notesStart = headerSize + areaCount * programEntrySize;
    for (const std::vector<ElfNote>& area : spec.noteAreas) {
        notes.PadTo(8);
        areaOffsets.push_back(notesStart + notes.Size());
        for (const ElfNote& note : area) {
            image.notes.push_back(notesStart + notes.Size());
            notes.Unsigned(note.owner.size() + 1, 4);
            notes.Unsigned(note.descriptor.size(), 4);
            notes.Unsigned(note.type, 4);
            notes.Raw(note.owner + std::string(1, '\0'));
            notes.PadTo(spec.noteAlignment);
            notes.Raw(note.descriptor);
            notes.PadTo(spec.noteAlignment);
        }
        areaSizes.push_back(notesStart + notes.Size() - areaOffsets.back());
    }
    notes.PadTo(8);
    const std::size_t sectionTable = notesStart + notes.Size();

    Fields file(spec.bigEndian);
    file.Raw(
        std::string("\x7F"
                    "ELF",
                    4));
    file.Unsigned(spec.is64Bit ? 2 : 1, 1);
    file.Unsigned(spec.bigEndian ? 2 : 1, 1);
    file.Unsigned(1, 1);  // the ELF version
    file.Raw(std::string(9, '\0'));
    file.Unsigned(3, 2);                              // a shared object, as PIE executables are
    file.Unsigned(spec.is64Bit ? 62 : 3, 2);          // x86-64 or i386
    file.Unsigned(1, 4);                              // the ELF version
    file.Unsigned(0, word);                           // entry point
    file.Unsigned(areaCount ? headerSize : 0, word);  // program headers
    file.Unsigned(spec.withSectionTable ? sectionTable : 0, word);
    file.Unsigned(0, 4);  // flags
    file.Unsigned(headerSize, 2);
    file.Unsigned(programEntrySize, 2);
    file.Unsigned(areaCount, 2);
    file.Unsigned(sectionEntrySize, 2);
    file.Unsigned(spec.withSectionTable ? areaCount + 1 : 0, 2);
    file.Unsigned(0, 2);  // no section names

    for (std::size_t area = 0; area < areaCount; ++area) {
        file.Unsigned(kSegmentNote, 4);
        if (spec.is64Bit) {
            file.Unsigned(4, 4);  // readable
        }
        file.Unsigned(areaOffsets[area], word);
        file.Unsigned(areaOffsets[area], word);  // virtual address
        file.Unsigned(areaOffsets[area], word);  // physical address
        file.Unsigned(areaSizes[area], word);
        file.Unsigned(areaSizes[area], word);
        if (!spec.is64Bit) {
            file.Unsigned(4, 4);
        }
        file.Unsigned(spec.noteAlignment, word);
    }
    file.Raw(notes.Data());
    if (spec.withSectionTable) {
        file.Raw(std::string(sectionEntrySize, '\0'));
        for (std::size_t area = 0; area < areaCount; ++area) {
            file.Unsigned(0, 4);  // name
            file.Unsigned(kSectionNote, 4);
            file.Unsigned(2, word);  // allocated
            file.Unsigned(areaOffsets[area], word);
            file.Unsigned(areaOffsets[area], word);
            file.Unsigned(areaSizes[area], word);
            file.Unsigned(0, 4);  // link
            file.Unsigned(0, 4);  // info
            file.Unsigned(spec.noteAlignment, word);
            file.Unsigned(0, word);  // entry size
        }
    }
    image.bytes = file.Data();
    return image;
}

}  // namespace testsupport

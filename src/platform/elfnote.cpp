#include "platform/elfnote.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "rapidjson/document.h"

namespace platform {
namespace elf {
namespace {

constexpr std::uint8_t kClass32 = 1;
constexpr std::uint8_t kClass64 = 2;
constexpr std::uint8_t kLittleEndian = 1;
constexpr std::uint8_t kBigEndian = 2;
constexpr std::uint64_t kIdentSize = 16;
constexpr std::uint32_t kSectionNote = 7;  // SHT_NOTE
constexpr std::uint32_t kSegmentNote = 4;  // PT_NOTE
constexpr std::uint32_t kPackageNoteType = 0xcafe1a7eu;
constexpr std::uint8_t kPackageNoteOwner[4] = {'F', 'D', 'O', 0};
constexpr std::uint64_t kNoteHeaderSize = 12;
constexpr std::uint16_t kLargestVersionNumber = 0xFFFF;

// Where the fields that the reader needs lie in the file header and in the entries of the
// section and program header tables, whose layouts differ between 32- and 64-bit files.
struct Layout {
    std::uint64_t word;  // the width of addresses, offsets and sizes
    std::uint64_t programTableField;
    std::uint64_t sectionTableField;
    std::uint64_t programEntrySizeField;
    std::uint64_t sectionEntrySizeField;
    std::uint64_t programEntrySize;
    std::uint64_t segmentOffset;
    std::uint64_t segmentSize;
    std::uint64_t segmentAlignment;
    std::uint64_t sectionEntrySize;
    std::uint64_t sectionOffset;
    std::uint64_t sectionSize;
    std::uint64_t sectionAlignment;
};

constexpr Layout kLayout32{4, 0x1C, 0x20, 0x2A, 0x2E, 32, 0x04, 0x10, 0x1C, 40, 0x10, 0x14, 0x20};
constexpr Layout kLayout64{8, 0x20, 0x28, 0x36, 0x3A, 56, 0x08, 0x20, 0x30, 64, 0x18, 0x20, 0x30};

// What the read may still spend: bytes and requests asked of the source, and bytes of notes
// walked.
struct Budget {
    std::uint64_t bytes = kVersionReadBytes;
    std::uint64_t requests = kVersionReadRequests;
    std::uint64_t noteWalk = kLargestNoteWalk;
    bool exceeded = false;

    bool Spend(std::uint64_t length) {
        if (requests == 0 || length > bytes) {
            exceeded = true;
            return false;
        }
        --requests;
        bytes -= length;
        return true;
    }
};

// Bounds-checked reads of unsigned fields in the file's byte order, within the read's budget.
class FieldReader {
public:
    FieldReader(ByteSource& file, bool bigEndian, Budget& budget)
        : m_file(file), m_bigEndian(bigEndian), m_budget(budget) {}

    std::uint64_t Size() const { return m_file.Size(); }
    Budget& Spent() const { return m_budget; }
    bool Failed() const { return m_failed; }

    bool Fits(std::uint64_t offset, std::uint64_t length) const {
        return offset <= Size() && length <= Size() - offset;
    }

    bool Bytes(std::uint64_t offset, void* out, std::size_t length) const {
        if (!Fits(offset, length) || !m_budget.Spend(length)) {
            return false;
        }
        if (!m_file.Read(offset, out, length)) {
            m_failed = true;
            return false;
        }
        return true;
    }

    bool Unsigned(std::uint64_t offset, std::uint64_t width, std::uint64_t* value) const {
        std::uint8_t bytes[8];
        if (width > sizeof bytes || !Bytes(offset, bytes, static_cast<std::size_t>(width))) {
            return false;
        }
        *value = 0;
        for (std::uint64_t index = 0; index < width; ++index) {
            const std::uint64_t byte = bytes[m_bigEndian ? index : width - 1 - index];
            *value = *value << 8 | byte;
        }
        return true;
    }

private:
    ByteSource& m_file;
    bool m_bigEndian;
    Budget& m_budget;
    mutable bool m_failed = false;
};

// One note section or segment.
struct NoteArea {
    std::uint64_t offset;
    std::uint64_t size;
    std::uint64_t alignment;  // of the notes inside: 8 for 8-aligned areas, else 4
};

std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

enum class Search { NotHere, Found, Stop };

// Looks for the package note in one area; Found with its descriptor, Stop when the first
// package note cannot be the answer (too large) or the walk's budget is spent, NotHere
// otherwise. The walk ends at the first note that overruns its area.
Search FindPackageNote(const FieldReader& file, const NoteArea& area, std::uint64_t* descriptor,
                       std::uint64_t* descriptorSize) {
    // An area larger than the whole walk's budget is passed over, as no walk could finish it.
    if (!file.Fits(area.offset, area.size) || area.size > kLargestNoteWalk) {
        return Search::NotHere;
    }
    Budget& budget = file.Spent();
    const std::uint64_t end = area.offset + area.size;
    std::uint64_t at = area.offset;
    while (end - at >= kNoteHeaderSize) {
        // Each note's header and name count against the walk, so that no number of areas
        // over the same notes walks them more than once in all.
        if (budget.noteWalk < kNoteHeaderSize) {
            budget.exceeded = true;
            return Search::Stop;
        }
        budget.noteWalk -= kNoteHeaderSize;
        std::uint64_t nameSize = 0;
        std::uint64_t descSize = 0;
        std::uint64_t type = 0;
        if (!file.Unsigned(at, 4, &nameSize) || !file.Unsigned(at + 4, 4, &descSize) ||
            !file.Unsigned(at + 8, 4, &type)) {
            return budget.exceeded || file.Failed() ? Search::Stop : Search::NotHere;
        }
        // The descriptor and the next note start at the area's alignment, counted from the
        // start of the note.
        const std::uint64_t name = at + kNoteHeaderSize;
        const std::uint64_t desc = at + AlignUp(kNoteHeaderSize + nameSize, area.alignment);
        if (desc > end || descSize > end - desc) {
            return Search::NotHere;
        }
        std::uint8_t owner[sizeof kPackageNoteOwner] = {};
        if (type == kPackageNoteType && nameSize == sizeof owner &&
            file.Bytes(name, owner, sizeof owner) &&
            std::equal(owner, owner + sizeof owner, kPackageNoteOwner)) {
            if (descSize > kLargestPackageDescriptor) {
                return Search::Stop;
            }
            *descriptor = desc;
            *descriptorSize = descSize;
            return Search::Found;
        }
        const std::uint64_t next = at + AlignUp(desc - at + descSize, area.alignment);
        if (next >= end) {
            break;
        }
        at = next;
    }
    return Search::NotHere;
}

// The note area described by the table entry at `entry`, when the entry is of type `noteType`.
bool ReadNoteArea(const FieldReader& file, const Layout& layout, std::uint64_t entry,
                  std::uint32_t noteType, std::uint64_t offsetField, std::uint64_t sizeField,
                  std::uint64_t alignmentField, NoteArea* area) {
    std::uint64_t type = 0;
    std::uint64_t alignment = 0;
    const std::uint64_t typeField = noteType == kSectionNote ? 4 : 0;
    if (!file.Unsigned(entry + typeField, 4, &type) || type != noteType ||
        !file.Unsigned(entry + offsetField, layout.word, &area->offset) ||
        !file.Unsigned(entry + sizeField, layout.word, &area->size) ||
        !file.Unsigned(entry + alignmentField, layout.word, &alignment)) {
        return false;
    }
    area->alignment = alignment == 8 ? 8 : 4;
    return true;
}

}  // namespace

PackageVersionRead ReadPackageVersion(ByteSource& source) {
    PackageVersionRead read;
    std::uint8_t ident[kIdentSize] = {};
    if (source.Size() < kIdentSize || !source.Read(0, ident, sizeof ident) || ident[0] != 0x7F ||
        ident[1] != 'E' || ident[2] != 'L' || ident[3] != 'F' ||
        (ident[4] != kClass32 && ident[4] != kClass64) ||
        (ident[5] != kLittleEndian && ident[5] != kBigEndian)) {
        return read;
    }
    read.outcome = PackageVersionOutcome::NoNote;
    const Layout& layout = ident[4] == kClass64 ? kLayout64 : kLayout32;
    Budget budget;
    const FieldReader file(source, ident[5] == kBigEndian, budget);
    auto failure = [&file, &budget, &read]() {
        if (budget.exceeded) {
            read.outcome = PackageVersionOutcome::BeyondTheBudget;
        } else if (file.Failed()) {
            read.outcome = PackageVersionOutcome::Unreadable;
        }
        return read;
    };
    // The section table when there is one (what tools read), else the program headers: a
    // loaded image keeps its notes in note segments.
    std::uint64_t sectionTable = 0;
    std::uint64_t sectionEntrySize = 0;
    std::uint64_t sectionCount = 0;
    std::uint64_t programTable = 0;
    std::uint64_t programEntrySize = 0;
    std::uint64_t programCount = 0;
    if (!file.Unsigned(layout.sectionTableField, layout.word, &sectionTable) ||
        !file.Unsigned(layout.sectionEntrySizeField, 2, &sectionEntrySize) ||
        !file.Unsigned(layout.sectionEntrySizeField + 2, 2, &sectionCount) ||
        !file.Unsigned(layout.programTableField, layout.word, &programTable) ||
        !file.Unsigned(layout.programEntrySizeField, 2, &programEntrySize) ||
        !file.Unsigned(layout.programEntrySizeField + 2, 2, &programCount)) {
        return failure();
    }
    const bool useSections = sectionTable != 0 && sectionCount != 0;
    const std::uint64_t table = useSections ? sectionTable : programTable;
    const std::uint64_t entrySize = useSections ? sectionEntrySize : programEntrySize;
    const std::uint64_t count = useSections ? sectionCount : programCount;
    if (entrySize < (useSections ? layout.sectionEntrySize : layout.programEntrySize) ||
        !file.Fits(table, entrySize * count)) {
        return failure();
    }
    for (std::uint64_t index = 0; index < count; ++index) {
        const std::uint64_t entry = table + index * entrySize;
        NoteArea area{};
        const bool isNote =
            useSections ? ReadNoteArea(file, layout, entry, kSectionNote, layout.sectionOffset,
                                       layout.sectionSize, layout.sectionAlignment, &area)
                        : ReadNoteArea(file, layout, entry, kSegmentNote, layout.segmentOffset,
                                       layout.segmentSize, layout.segmentAlignment, &area);
        if (budget.exceeded || file.Failed()) {
            return failure();
        }
        if (!isNote) {
            continue;
        }
        std::uint64_t descriptor = 0;
        std::uint64_t descriptorSize = 0;
        const Search search = FindPackageNote(file, area, &descriptor, &descriptorSize);
        if (search == Search::Stop) {
            return failure();
        }
        if (search == Search::Found) {
            std::string text(static_cast<std::size_t>(descriptorSize), '\0');
            if (!file.Bytes(descriptor, &text[0], text.size())) {
                return failure();
            }
            return ReadDescriptorVersion(text.data(), text.size());
        }
    }
    return read;
}

bool FindPackageVersion(ByteSource& source, pe::VersionNumbers* version) {
    const PackageVersionRead read = ReadPackageVersion(source);
    if (read.outcome != PackageVersionOutcome::Found) {
        return false;
    }
    *version = read.version;
    return true;
}

PackageVersionRead ReadDescriptorVersion(const char* text, std::size_t size) {
    PackageVersionRead read;
    read.outcome = PackageVersionOutcome::NotJson;
    if (text == nullptr) {
        return read;
    }
    while (size > 0 && text[size - 1] == '\0') {
        --size;
    }
    // The parser would take a zero byte for the end of the text and ignore what follows it.
    if (std::memchr(text, '\0', size) != nullptr) {
        return read;
    }
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text, size);
    if (document.HasParseError() || !document.IsObject()) {
        return read;
    }
    read.outcome = PackageVersionOutcome::NoVersionText;
    const auto member = document.FindMember("version");
    if (member == document.MemberEnd() || !member->value.IsString()) {
        return read;
    }
    const char* characters = member->value.GetString();
    const std::size_t length = member->value.GetStringLength();
    read.versionText.assign(characters, length);
    auto isDigit = [characters, length](std::size_t at) {
        return at < length && characters[at] >= '0' && characters[at] <= '9';
    };
    std::size_t at = 0;
    // Debian and RPM versions may start with an epoch, "N:", which orders packages and is no
    // part of the version the program shows.
    const auto type = document.FindMember("type");
    const std::string strType =
        type != document.MemberEnd() && type->value.IsString()
            ? std::string(type->value.GetString(), type->value.GetStringLength())
            : std::string();
    if (strType == "deb" || strType == "rpm") {
        std::size_t digits = 0;
        while (isDigit(digits)) {
            ++digits;
        }
        if (digits > 0 && digits < length && characters[digits] == ':') {
            at = digits + 1;
        }
    }
    pe::VersionNumbers numbers{};
    std::size_t count = 0;
    while (count < numbers.size() && isDigit(at)) {
        std::uint32_t number = 0;
        for (; isDigit(at); ++at) {
            number = number * 10 + static_cast<std::uint32_t>(characters[at] - '0');
            if (number > kLargestVersionNumber) {
                read.outcome = PackageVersionOutcome::NumberTooLarge;
                return read;
            }
        }
        numbers[count++] = static_cast<std::uint16_t>(number);
        if (at < length && characters[at] == '.' && isDigit(at + 1)) {
            ++at;
        }
    }
    if (count == 0) {
        read.outcome = PackageVersionOutcome::NotANumber;
        return read;
    }
    read.outcome = PackageVersionOutcome::Found;
    read.version = numbers;
    return read;
}

bool ParsePackageVersion(const char* text, std::size_t size, pe::VersionNumbers* version) {
    const PackageVersionRead read = ReadDescriptorVersion(text, size);
    if (read.outcome != PackageVersionOutcome::Found) {
        return false;
    }
    *version = read.version;
    return true;
}

}  // namespace elf
}  // namespace platform

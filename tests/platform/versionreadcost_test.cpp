// What a version read costs: the readers ask for the headers, the tables and the one resource
// or note, so the bytes they read do not grow with the file, and the whole read stays within
// one budget whatever the tables claim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/bytesource.h"
#include "platform/elfnote.h"
#include "platform/peversion.h"
#include "support/elfbuilder.h"
#include "support/pebuilder.h"

namespace {

// A file of `size` bytes that starts with `head` and holds zeros after it, made up on demand,
// that counts the bytes asked of it.
class CountingFile : public platform::ByteSource {
public:
    CountingFile(std::string head, std::uint64_t size) : m_head(std::move(head)), m_size(size) {}

    std::uint64_t Size() const override { return m_size; }
    std::uint64_t BytesRead() const { return m_bytesRead; }
    std::uint64_t Requests() const { return m_requests; }

    bool Read(std::uint64_t offset, void* out, std::size_t length) override {
        // A reader without a budget would ask for far more; it fails here instead of running on.
        if (offset > m_size || length > m_size - offset || m_bytesRead > kGiveUpAfter) {
            return false;
        }
        m_bytesRead += length;
        ++m_requests;
        auto* bytes = static_cast<char*>(out);
        std::memset(bytes, 0, length);
        if (offset < m_head.size()) {
            const std::size_t held =
                std::min(length, m_head.size() - static_cast<std::size_t>(offset));
            std::memcpy(bytes, m_head.data() + offset, held);
        }
        return true;
    }

    static constexpr std::uint64_t kGiveUpAfter = std::uint64_t{1} << 28;

private:
    std::string m_head;
    std::uint64_t m_size;
    std::uint64_t m_bytesRead = 0;
    std::uint64_t m_requests = 0;
};

constexpr std::uint64_t kMiB = 1024 * 1024;

void Put(std::string* bytes, std::size_t offset, std::uint64_t value, std::size_t width) {
    for (std::size_t index = 0; index < width; ++index) {
        (*bytes)[offset + index] = static_cast<char>(value >> (8 * index) & 0xFF);
    }
}

std::uint64_t PeReadCost(std::uint64_t size) {
    CountingFile file(testsupport::BuildPeImage(testsupport::DistinctVersions(true)).bytes, size);
    platform::pe::VersionBlockLocation location;
    EXPECT_TRUE(platform::pe::FindVersionBlock(file, &location));
    return file.BytesRead();
}

std::uint64_t ElfReadCost(std::uint64_t size) {
    testsupport::ElfSpec spec;
    spec.noteAreas = {{testsupport::PackageNote(R"({"version":"2.5.14-1"})")}};
    CountingFile file(testsupport::BuildElfImage(spec).bytes, size);
    platform::pe::VersionNumbers version{};
    EXPECT_TRUE(platform::elf::FindPackageVersion(file, &version));
    EXPECT_EQ(version, (platform::pe::VersionNumbers{2, 5, 14, 0}));
    return file.BytesRead();
}

TEST(VersionReadCost, DoesNotGrowWithTheFile) {
    for (auto cost : {PeReadCost, ElfReadCost}) {
        const std::uint64_t small = cost(kMiB);
        EXPECT_EQ(cost(256 * kMiB), small);
        EXPECT_EQ(cost(8192 * kMiB), small);
        EXPECT_LT(small, 4096u);
    }
}

// A 64-bit ELF file of `count` note sections that all describe one area of 1 MiB of empty
// notes (zeros): a reader that walks each section's area reads the area `count` times.
CountingFile ElfOfSectionsOverOneArea(std::uint64_t count) {
    constexpr std::size_t kHeader = 64;
    constexpr std::size_t kEntry = 64;
    std::string head(kHeader + count * kEntry, '\0');
    head.replace(0, 7,
                 "\x7F"
                 "ELF\x02\x01\x01");
    Put(&head, 0x28, kHeader, 8);  // the section table
    Put(&head, 0x3A, kEntry, 2);
    Put(&head, 0x3C, count, 2);
    for (std::uint64_t index = 0; index < count; ++index) {
        const std::size_t entry = kHeader + index * kEntry;
        Put(&head, entry + 0x04, 7, 4);  // SHT_NOTE
        Put(&head, entry + 0x18, head.size(), 8);
        Put(&head, entry + 0x20, kMiB, 8);
        Put(&head, entry + 0x30, 4, 8);
    }
    const std::uint64_t size = head.size() + kMiB;
    return CountingFile(std::move(head), size);
}

// A PE32 image of `count` sections, of which only the last holds data, the resource directory,
// whose root claims 65,535 named and 65,535 numbered entries, none of them a version.
CountingFile PeOfManySectionsAndEntries(std::uint64_t count) {
    constexpr std::size_t kPeHeader = 0x40;
    constexpr std::size_t kOptionalHeader = kPeHeader + 4 + 20;
    constexpr std::size_t kOptionalHeaderSize = 0xE0;
    constexpr std::size_t kSectionTable = kOptionalHeader + kOptionalHeaderSize;
    const std::size_t resources = kSectionTable + count * 40;
    std::string head(resources + 16, '\0');
    head.replace(0, 2, "MZ");
    Put(&head, 0x3C, kPeHeader, 4);
    head.replace(kPeHeader, 4, std::string("PE\0\0", 4));
    Put(&head, kPeHeader + 4 + 2, count, 2);
    Put(&head, kPeHeader + 4 + 16, kOptionalHeaderSize, 2);
    Put(&head, kOptionalHeader, 0x10B, 2);
    Put(&head, kOptionalHeader + 92, 16, 4);           // data directories
    Put(&head, kOptionalHeader + 96 + 16, 0x1000, 4);  // the resource directory's address
    const std::size_t last = kSectionTable + (count - 1) * 40;
    Put(&head, last + 12, 0x1000, 4);
    Put(&head, last + 16, 4 * kMiB, 4);
    Put(&head, last + 20, resources, 4);
    Put(&head, resources + 12, 0xFFFF, 2);
    Put(&head, resources + 14, 0xFFFF, 2);
    const std::uint64_t size = resources + 4 * kMiB;
    return CountingFile(std::move(head), size);
}

// Whatever the tables claim, the read stays within its budget, and a file of one such entry
// reads what it reads now. Without a budget, the ELF read of 65,535 sections would walk 64 GiB.
TEST(VersionReadCost, StaysWithinOneBudgetWhateverTheTablesClaim) {
    for (const std::uint64_t count : {1u, 1000u, 65535u}) {
        SCOPED_TRACE(count);
        CountingFile elf = ElfOfSectionsOverOneArea(count);
        platform::pe::VersionNumbers version{};
        EXPECT_FALSE(platform::elf::FindPackageVersion(elf, &version));
        EXPECT_LE(elf.BytesRead(), platform::elf::kVersionReadBytes);
        EXPECT_LE(elf.Requests(), platform::elf::kVersionReadRequests);
        // Each section's entry is read once, the area's empty notes (12 bytes and three
        // requests each) at most once in all.
        EXPECT_LE(elf.BytesRead(), 64 + count * 28 + kMiB + kMiB / 12 * 4);

        CountingFile pe = PeOfManySectionsAndEntries(count);
        platform::pe::VersionBlockLocation location;
        EXPECT_FALSE(platform::pe::FindVersionBlock(pe, &location));
        EXPECT_LE(pe.Requests(), platform::pe::kVersionBlockSearchRequests);
        // What the tables claim would take over a million requests.
        EXPECT_LE(pe.Requests(), 300000u);
    }
}

}  // namespace

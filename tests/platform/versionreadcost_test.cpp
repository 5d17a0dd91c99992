// What a version read costs: the readers ask for the headers, the tables and the one resource
// or note, so the bytes they read do not grow with the file.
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

    bool Read(std::uint64_t offset, void* out, std::size_t length) override {
        if (offset > m_size || length > m_size - offset) {
            return false;
        }
        m_bytesRead += length;
        auto* bytes = static_cast<char*>(out);
        std::memset(bytes, 0, length);
        if (offset < m_head.size()) {
            const std::size_t held =
                std::min(length, m_head.size() - static_cast<std::size_t>(offset));
            std::memcpy(bytes, m_head.data() + offset, held);
        }
        return true;
    }

private:
    std::string m_head;
    std::uint64_t m_size;
    std::uint64_t m_bytesRead = 0;
};

constexpr std::uint64_t kMiB = 1024 * 1024;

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

}  // namespace

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <system_error>
#include <vector>

namespace testsupport {
namespace fs = std::filesystem;

namespace {

std::string RandomSuffix() {
    std::random_device device;
    std::ostringstream stream;
    stream << std::hex << device() << device();
    return stream.str();
}

}  // namespace

TempDir::TempDir() {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    EXPECT_FALSE(error) << error.message();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("velmora-test-" + RandomSuffix());
        if (fs::create_directory(candidate, error)) {
            m_root = candidate.lexically_normal().make_preferred();
            return;
        }
    }
    ADD_FAILURE() << "no temporary directory could be made under " << base.string();
}

TempDir::~TempDir() {
    if (m_root.empty()) {
        return;
    }
    std::error_code error;
    // Write permission on every entry first: Windows refuses to delete read-only files, and
    // POSIX to empty a directory nobody may write.
    fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, error);
    std::vector<fs::path> entries;
    for (fs::recursive_directory_iterator it(m_root, error), end; !error && it != end;
         it.increment(error)) {
        entries.push_back(it->path());
    }
    for (const fs::path& entry : entries) {
        if (!fs::is_symlink(fs::symlink_status(entry, error))) {
            fs::permissions(entry, fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
    fs::remove_all(m_root, error);
}

fs::path TempDir::Path(const std::string& strRelative) const {
    if (strRelative.empty()) {
        return m_root;
    }
    return (m_root / fs::u8path(strRelative)).make_preferred();
}

std::wstring TempDir::WidePath(const std::string& strRelative) const {
    return ToWide(Path(strRelative));
}

void TempDir::MakeDirectories(const std::string& strRelative) const {
    std::error_code error;
    fs::create_directories(Path(strRelative), error);
    ASSERT_FALSE(error) << strRelative << ": " << error.message();
}

void TempDir::WriteFile(const std::string& strRelative, const std::string& strBytes) const {
    const fs::path path = Path(strRelative);
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << strBytes;
    ASSERT_TRUE(stream.good()) << strRelative;
}

std::string TempDir::ReadFile(const std::string& strRelative) const {
    std::ifstream stream(Path(strRelative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void TempDir::SetReadOnly(const std::string& strRelative, bool bReadOnly) const {
    const fs::perms writeBits =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    std::error_code error;
    fs::permissions(Path(strRelative), writeBits,
                    bReadOnly ? fs::perm_options::remove : fs::perm_options::add, error);
    ASSERT_FALSE(error) << strRelative << ": " << error.message();
}

std::wstring ToWide(const fs::path& path) {
    const std::u16string units = path.u16string();
    return std::wstring(units.begin(), units.end());
}

}  // namespace testsupport

// A fresh directory for a test's files, removed with everything in it when the test ends.
#ifndef VELMORA_TESTS_SUPPORT_TEMPDIR_H
#define VELMORA_TESTS_SUPPORT_TEMPDIR_H

#include <filesystem>
#include <string>

namespace testsupport {

// Entries below the directory are named by relative UTF-8 paths with '/' between levels.
class TempDir {
public:
    // A new, empty directory under the system's temporary directory.
    TempDir();
    // Removes the directory and everything in it, read-only entries included.
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory itself for an empty relative path, with the platform's separators.
    std::filesystem::path Path(const std::string& strRelative = std::string()) const;
    // The same path as UTF-16 text, as the library's wide calls take it.
    std::wstring WidePath(const std::string& strRelative = std::string()) const;

    // Creates a directory and every missing one above it.
    void MakeDirectories(const std::string& strRelative) const;
    // Writes a file (replacing it), creating the directories above it.
    void WriteFile(const std::string& strRelative, const std::string& strBytes) const;
    // The file's bytes; empty when it cannot be read.
    std::string ReadFile(const std::string& strRelative) const;
    // Takes away or gives back every write permission (the read-only attribute on Windows).
    void SetReadOnly(const std::string& strRelative, bool bReadOnly) const;

private:
    std::filesystem::path m_root;
};

// A path as UTF-16 text on every platform (wchar_t holds UTF-16 units, see the architecture).
std::wstring ToWide(const std::filesystem::path& path);

}  // namespace testsupport

#endif  // VELMORA_TESTS_SUPPORT_TEMPDIR_H

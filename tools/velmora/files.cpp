#include "files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace tool {
namespace fs = std::filesystem;

namespace {

FileContent Refuse(const std::string& path, const std::string& reason) {
    return {false, std::string(), path + ": " + reason};
}

std::string ErrnoText() {
    return errno != 0 ? std::strerror(errno) : "unknown error";
}

// A name beside path that no file has yet, so that the rename stays on one file system.
std::string TemporaryPathBeside(const std::string& path) {
    std::random_device randomDevice;
    std::error_code ec;
    for (;;) {
        const std::string strCandidate = path + ".tmp" + std::to_string(randomDevice() % 1000000);
        if (!fs::exists(PathOf(strCandidate), ec)) {
            return strCandidate;
        }
    }
}

}  // namespace

FileContent ReadTextFile(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(PathOf(path), ec);
    if (status.type() == fs::file_type::not_found) {
        return Refuse(path, "no such file");
    }
    if (ec) {
        return Refuse(path, "cannot be read: " + ec.message());
    }
    if (fs::is_directory(status)) {
        return Refuse(path, "is a directory, not a file");
    }
    if (!fs::is_regular_file(status)) {
        return Refuse(path, "is not a regular file");
    }
    const std::uintmax_t nSize = fs::file_size(PathOf(path), ec);
    if (ec) {
        return Refuse(path, "cannot be read: " + ec.message());
    }
    if (nSize > kMaxInputSize) {
        return Refuse(path, "is too large for a configuration file (" + std::to_string(nSize) +
                                " bytes, at most " + std::to_string(kMaxInputSize) + ")");
    }
    errno = 0;
    std::ifstream in(PathOf(path), std::ios::binary);
    if (!in) {
        return Refuse(path, "cannot be read: " + ErrnoText());
    }
    std::string strContent((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return Refuse(path, "cannot be read: " + ErrnoText());
    }
    const std::size_t posNul = strContent.find('\0');
    if (posNul != std::string::npos) {
        return Refuse(path, "is a binary file, not JSON text (a NUL byte at offset " +
                                std::to_string(posNul) + ")");
    }
    return {true, std::move(strContent), std::string()};
}

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error) {
    std::error_code ec;
    if (fs::is_directory(PathOf(path), ec)) {
        *error = path + ": is a directory, not a file";
        return false;
    }
    const std::string strTemporary = TemporaryPathBeside(path);
    bool bWritten = false;
    {
        errno = 0;
        std::ofstream out(PathOf(strTemporary), std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(content.data(), static_cast<std::streamsize>(content.size()));
            out.close();
            bWritten = !out.fail();
        }
    }
    if (!bWritten) {
        *error = path + ": cannot be written: " + ErrnoText();
        fs::remove(PathOf(strTemporary), ec);
        return false;
    }
    fs::rename(PathOf(strTemporary), PathOf(path), ec);
    if (ec) {
        *error = path + ": cannot be written: " + ec.message();
        std::error_code ecRemove;
        fs::remove(PathOf(strTemporary), ecRemove);
        return false;
    }
    return true;
}

std::filesystem::path PathOf(const std::string& path) {
    return std::filesystem::u8path(path);
}

}  // namespace tool

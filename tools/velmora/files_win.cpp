#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <random>

#include "files.h"

namespace tool {
namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int error) {
    return error != 0 ? std::strerror(error) : "unknown error";
}

}  // namespace

bool WriteToDescriptor(int descriptor, const char* data, std::size_t size, std::string* error) {
    while (size > 0) {
        const unsigned nChunk = static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
        const int nWritten = _write(descriptor, data, nChunk);
        if (nWritten < 0) {
            *error = ErrnoText(errno);
            return false;
        }
        if (nWritten == 0) {
            *error = "nothing could be written";
            return false;
        }
        data += nWritten;
        size -= static_cast<std::size_t>(nWritten);
    }
    return true;
}

bool OutputFile::Open(const std::string& path, std::string* error) {
    Discard();
    m_path = path;
    std::error_code ec;
    const fs::file_status status = fs::status(PathOf(path), ec);
    if (fs::is_directory(status)) {
        *error = path + ": is a directory, not a file";
        return false;
    }
    // Devices such as NUL and CON have their names in every directory, and no file status
    // tells them from files: the open descriptor does. Opening a file without truncating it
    // changes nothing.
    const int descriptor = _wopen(PathOf(path).c_str(), _O_WRONLY | _O_BINARY);
    if (descriptor >= 0) {
        const HANDLE hFile = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
        if (GetFileType(hFile) != FILE_TYPE_DISK) {
            m_descriptor = descriptor;
            return true;
        }
        _close(descriptor);
    }
    m_targetPath = path;
    std::random_device randomDevice;
    for (;;) {
        const std::string strCandidate = path + ".tmp" + std::to_string(randomDevice() % 1000000);
        m_descriptor = _wopen(PathOf(strCandidate).c_str(),
                              _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (m_descriptor >= 0) {
            m_temporaryPath = strCandidate;
            return true;
        }
        if (errno != EEXIST) {
            return Fail(ErrnoText(errno), error);
        }
    }
}

bool OutputFile::Commit(std::string* error) {
    const int iClosed = _close(m_descriptor);
    m_descriptor = -1;
    if (iClosed != 0) {
        return Fail(ErrnoText(errno), error);
    }
    if (m_temporaryPath.empty()) {
        return true;
    }
    std::error_code ec;
    fs::rename(PathOf(m_temporaryPath), PathOf(m_targetPath), ec);
    if (ec) {
        return Fail(ec.message(), error);
    }
    m_temporaryPath.clear();
    return true;
}

void OutputFile::Discard() {
    if (m_descriptor >= 0) {
        _close(m_descriptor);
        m_descriptor = -1;
    }
    if (!m_temporaryPath.empty()) {
        std::error_code ec;
        fs::remove(PathOf(m_temporaryPath), ec);
        m_temporaryPath.clear();
    }
}

}  // namespace tool

/*
 * Reads whole files or standard input into memory under a size limit, and writes output files on
 * Windows through C runtime descriptors. The reading functions return a reason in words, and an
 * empty string means success. An output file is opened under a temporary name beside its target,
 * written through its descriptor, then renamed onto the target by Commit, so a run that stops
 * earlier leaves the old target as it was. A device is written directly instead, and an empty
 * m_temporaryPath is what tells Commit so.
 */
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

// A temporary name beside the target's.
std::string TemporaryName(const std::string& targetPath, unsigned number) {
    // The colon counts as a separator so that a drive prefix stays in front: "C:out.json" splits
    // into "C:" and "out.json". Keeping the directory part makes the later rename a move within
    // one directory.
    const std::size_t posSeparator = targetPath.find_last_of("\\/:");
    const std::size_t posName = posSeparator == std::string::npos ? 0 : posSeparator + 1;
    return targetPath.substr(0, posName) + TemporaryFileName(targetPath.substr(posName), number);
}

}  // namespace

std::string RegularFileProblem(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(PathOf(path), ec);
    // Tested before ec, as status() may set ec for a missing file too, and the general message
    // would then hide the plain one.
    if (status.type() == fs::file_type::not_found) {
        return "no such file";
    }
    if (ec) {
        return "cannot be read: " + ec.message();
    }
    if (fs::is_directory(status)) {
        return "is a directory, not a file";
    }
    if (!fs::is_regular_file(status)) {
        return "is not a regular file";
    }
    return std::string();
}

std::string ReadRegularFile(const std::string& path, std::uintmax_t maxSize, std::string* content) {
    const std::string strProblem = RegularFileProblem(path);
    if (!strProblem.empty()) {
        return strProblem;
    }
    const int descriptor = _wopen(PathOf(path).c_str(), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        return "cannot be read: " + ErrnoText(errno);
    }
    // ReadDescriptor leaves the descriptor open, so that it can serve standard input as well;
    // whoever opened it closes it.
    const std::string strReason = ReadDescriptor(descriptor, maxSize, content);
    _close(descriptor);
    return strReason;
}

std::string ReadDescriptor(int descriptor, std::uintmax_t maxSize, std::string* content) {
    // The length is only an early refusal: it is negative when it can't be told, and a file may
    // grow while it is read, so the loop checks the limit again. A size equal to maxSize is
    // accepted.
    const long long nSize = _filelengthi64(descriptor);
    if (nSize >= 0 && static_cast<std::uintmax_t>(nSize) > maxSize) {
        return TooLargeProblem(static_cast<std::uintmax_t>(nSize), maxSize);
    }
    content->clear();
    std::string strReason;
    char buffer[64 * 1024];
    for (;;) {
        const int nRead = _read(descriptor, buffer, sizeof buffer);
        if (nRead < 0) {
            strReason = "cannot be read: " + ErrnoText(errno);
            break;
        }
        if (nRead == 0) {
            break;
        }
        content->append(buffer, static_cast<std::size_t>(nRead));
        // Checked after each block, so the content passes the limit by at most one buffer, 64 KB,
        // before reading stops.
        if (content->size() > maxSize) {
            strReason = TooLargeProblem(content->size(), maxSize);
            break;
        }
    }
    if (!strReason.empty()) {
        content->clear();
    }
    return strReason;
}

std::string ReadStandardInput(std::uintmax_t maxSize, std::string* content) {
    // Text mode would turn CR LF into LF and stop at Ctrl-Z: the bytes are read as they are.
    constexpr int kStandardInput = 0;
    _setmode(kStandardInput, _O_BINARY);
    return ReadDescriptor(kStandardInput, maxSize, content);
}

bool WriteToDescriptor(int descriptor, const char* data, std::size_t size, std::string* error) {
    while (size > 0) {
        // _write returns an int, so a chunk may not exceed INT_MAX: 3000000000 bytes go as
        // 2147483647 and then 852516353, if each call takes its whole chunk. A shorter write just
        // moves data on for the next round.
        const unsigned nChunk = static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
        const int nWritten = _write(descriptor, data, nChunk);
        if (nWritten < 0) {
            *error = ErrnoText(errno);
            return false;
        }
        // Without this case a write that takes no bytes would repeat forever.
        if (nWritten == 0) {
            *error = "nothing could be written";
            return false;
        }
        data += nWritten;
        size -= static_cast<std::size_t>(nWritten);
    }
    return true;
}

bool OutputFile::Open(const std::string& path, std::string* error, NewFileMode) {
    // Drops whatever an earlier Open left behind, so from here m_descriptor is -1 and
    // m_temporaryPath is empty.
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
    // A failure here is no error yet: the target may simply not exist, and the temporary file
    // below decides.
    if (descriptor >= 0) {
        const HANDLE hFile = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
        if (GetFileType(hFile) != FILE_TYPE_DISK) {
            m_descriptor = descriptor;
            return true;
        }
        // The target must not stay open, since Windows would refuse to rename another file onto
        // it.
        _close(descriptor);
    }
    m_targetPath = path;
    std::random_device randomDevice;
    for (;;) {
        const std::string strCandidate = TemporaryName(path, randomDevice());
        // _O_CREAT with _O_EXCL fails with EEXIST when the name is taken, so no existing file is
        // overwritten; the loop then draws another number.
        m_descriptor = _wopen(PathOf(strCandidate).c_str(),
                              _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (m_descriptor >= 0) {
            m_temporaryPath = strCandidate;
            return true;
        }
        if (errno == EACCES) {
            return Fail(
                UnwritableDirectoryReason(ErrnoText(errno), PathOf(path).parent_path().u8string()),
                error);
        }
        if (errno != EEXIST) {
            return Fail(ErrnoText(errno), error);
        }
    }
}

bool OutputFile::Commit(std::string* error) {
    const int iClosed = _close(m_descriptor);
    // Set before the result is looked at, so that a failed close is not followed by a second one
    // in Discard.
    m_descriptor = -1;
    if (iClosed != 0) {
        return Fail(ErrnoText(errno), error);
    }
    if (m_temporaryPath.empty()) {
        return true;
    }
    std::error_code ec;
    // Replaces a target that exists. The file is closed by now, which the rename needs.
    fs::rename(PathOf(m_temporaryPath), PathOf(m_targetPath), ec);
    if (ec) {
        return Fail(ec.message(), error);
    }
    // The temporary name is no longer this object's; a later Discard must not try to remove it.
    m_temporaryPath.clear();
    return true;
}

// Closes before removing, because Windows does not delete a file the C runtime still holds open.
// With nothing open and no temporary name it does nothing, so it can be called repeatedly. A
// failed removal is not reported.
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

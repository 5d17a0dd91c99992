#include "files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "commands.h"

namespace tool {
namespace fs = std::filesystem;

namespace {

FileContent Refuse(const std::string& path, const std::string& reason) {
    return {false, std::string(), path + ": " + reason};
}

std::string ErrnoText() {
    return errno != 0 ? std::strerror(errno) : "unknown error";
}

}  // namespace

std::string RegularFileProblem(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(PathOf(path), ec);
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

FileContent ReadTextFile(const std::string& path) {
    const std::string strProblem = RegularFileProblem(path);
    if (!strProblem.empty()) {
        return Refuse(path, strProblem);
    }
    std::error_code ec;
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
    return {true, std::move(strContent), std::string()};
}

OutputFile::~OutputFile() {
    Discard();
}

bool OutputFile::Fail(const std::string& reason, std::string* error) {
    *error = m_path + ": cannot be written: " + reason;
    Discard();
    return false;
}

bool OutputFile::Write(const std::string& content, std::string* error) {
    std::string strReason;
    if (!WriteToDescriptor(m_descriptor, content.data(), content.size(), &strReason)) {
        return Fail(strReason, error);
    }
    return true;
}

bool WriteOutputFile(const std::string& path, const std::string& content, std::string* error) {
    OutputFile file;
    return file.Open(path, error) && file.Write(content, error) && file.Commit(error);
}

DescriptorBuffer::DescriptorBuffer(int descriptor) : m_descriptor(descriptor) {
    setp(m_buffer, m_buffer + kBufferSize);
}

bool DescriptorBuffer::Drain() {
    if (!m_failure.empty()) {
        return false;
    }
    const std::size_t nPending = static_cast<std::size_t>(pptr() - pbase());
    setp(m_buffer, m_buffer + kBufferSize);
    return nPending == 0 || WriteToDescriptor(m_descriptor, m_buffer, nPending, &m_failure);
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type ch) {
    if (!Drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

std::streamsize DescriptorBuffer::xsputn(const char* data, std::streamsize size) {
    const std::size_t nSize = static_cast<std::size_t>(size);
    if (!m_failure.empty()) {
        return 0;
    }
    if (nSize <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), data, nSize);
        pbump(static_cast<int>(nSize));
        return size;
    }
    // More than fits: what is buffered goes first, then the text itself in one write.
    if (!Drain() || !WriteToDescriptor(m_descriptor, data, nSize, &m_failure)) {
        return 0;
    }
    return size;
}

int DescriptorBuffer::sync() {
    return Drain() ? 0 : -1;
}

int FinishOutput(int status, std::ostream& out, const DescriptorBuffer& buffer, std::ostream& err) {
    if (out.flush()) {
        return status;
    }
    err << "velmora: standard output: cannot be written: "
        << (buffer.Failure().empty() ? std::string("the stream failed") : buffer.Failure()) << "\n";
    return status == kExitUsage ? status : kExitFailure;
}

int ReportUnexpectedException(std::ostream& err) {
    std::string strWhat = "an exception of unknown type";
    try {
        throw;
    } catch (const std::exception& exception) {
        strWhat = exception.what();
    } catch (...) {
    }
    // One line, whatever the exception's text holds.
    std::replace_if(
        strWhat.begin(), strWhat.end(), [](char ch) { return ch == '\n' || ch == '\r'; }, ' ');
    err << "velmora: internal failure: " << strWhat << "\n";
    return kExitFailure;
}

std::filesystem::path PathOf(const std::string& path) {
    return std::filesystem::u8path(path);
}

}  // namespace tool

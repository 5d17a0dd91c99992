/*
 * Turns bounded reads into text or a one-line refusal, and carries output to a descriptor with
 * every failure noticed. ReadTextFile sends "-" to standard input and the rest to ReadRegularFile.
 * Both WriteOutputFile forms go through Open, writing and Commit on a local OutputFile, whose
 * destructor discards the output when a step fails. DescriptorBuffer remembers its first failure,
 * which WriteOutputFile and FinishOutput then report.
 */
#include "files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>

#include "commands.h"

namespace tool {

namespace {

FileContent Refuse(const std::string& path, const std::string& reason) {
    return {false, std::string(), path + ": " + reason};
}

// What standard input gave, kept while a StandardInputOnce is held.
bool g_bStandardInputHeld = false;
// Holds a refusal as well as text, so a failed read is not tried again; having no value means not
// read yet, which differs from empty input.
std::optional<FileContent> g_standardInput;

FileContent ReadStandardInputText() {
    std::string strContent;
    const std::string strProblem = ReadStandardInput(kMaxInputSize, &strContent);
    if (!strProblem.empty()) {
        return Refuse("standard input", strProblem);
    }
    return {true, std::move(strContent), std::string()};
}

}  // namespace

bool IsStandardStream(const std::string& path) {
    return path == kStandardStream;
}

// A flag and not a count: of two holders alive together, the first to go ends the keeping for
// both.
StandardInputOnce::StandardInputOnce() {
    g_bStandardInputHeld = true;
}

StandardInputOnce::~StandardInputOnce() {
    g_bStandardInputHeld = false;
    g_standardInput.reset();
}

FileContent ReadTextFile(const std::string& path) {
    if (IsStandardStream(path)) {
        if (!g_bStandardInputHeld) {
            return ReadStandardInputText();
        }
        if (!g_standardInput) {
            g_standardInput = ReadStandardInputText();
        }
        // A copy, so the kept bytes stay whole for the next "-".
        return *g_standardInput;
    }
    std::string strContent;
    const std::string strProblem = ReadRegularFile(path, kMaxInputSize, &strContent);
    if (!strProblem.empty()) {
        return Refuse(path, strProblem);
    }
    return {true, std::move(strContent), std::string()};
}

std::string TooLargeProblem(std::uintmax_t size, std::uintmax_t maxSize) {
    return "is too large for a configuration file (" + std::to_string(size) + " bytes, at most " +
           std::to_string(maxSize) + ")";
}

OutputFile::~OutputFile() {
    Discard();
}

// Returns false in every case, so that a step can end with return Fail(...). The output is
// discarded by then, and writing can only start again from Open.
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

std::string TemporaryFileName(const std::string& name, unsigned number) {
    constexpr std::size_t kMaxNameBytes = 255;
    // The remainder keeps the suffix within 10 bytes: 4294967295 gives .tmp967295, which leaves
    // 245 bytes for the name.
    const std::string strSuffix = ".tmp" + std::to_string(number % 1000000);
    std::string strName = name;
    const std::size_t nRoom = kMaxNameBytes - strSuffix.size();
    if (strName.size() > nRoom) {
        std::size_t nCut = nRoom;
        // strName[nCut] is the first byte to be dropped. If it continues a UTF-8 character, the
        // cut moves back to that character's first byte: with room for 245 and a three-byte
        // character at 244 to 246, the name keeps 244 bytes.
        while (nCut > 0 && (static_cast<unsigned char>(strName[nCut]) & 0xC0) == 0x80) {
            --nCut;
        }
        strName.resize(nCut);
    }
    return strName + strSuffix;
}

std::string UnwritableDirectoryReason(const std::string& reason, const std::string& directory) {
    return reason + " (the directory " + directory +
           " is not writable: -o writes a new file beside the target and renames it over the "
           "target, so that the target is replaced whole or not at all)";
}

bool WriteOutputFile(const std::string& path, const std::string& content, std::string* error,
                     NewFileMode newFileMode) {
    OutputFile file;
    // The first step that fails skips the rest and leaves its own message in error.
    return file.Open(path, error, newFileMode) && file.Write(content, error) && file.Commit(error);
}

bool WriteOutputFile(const std::string& path, const std::function<void(std::ostream&)>& write,
                     std::string* error) {
    OutputFile file;
    if (!file.Open(path, error)) {
        return false;
    }
    DescriptorBuffer buffer(file.Descriptor());
    std::ostream out(&buffer);
    write(out);
    // Must come before Commit, which closes the descriptor while text could still sit in the
    // buffer. It also catches a write that failed earlier, as the stream stays failed.
    if (!out.flush()) {
        *error = path + ": cannot be written: " +
                 (buffer.Failure().empty() ? std::string("the stream failed") : buffer.Failure());
        return false;
    }
    return file.Commit(error);
}

DescriptorBuffer::DescriptorBuffer(int descriptor) : m_descriptor(descriptor) {
    setp(m_buffer, m_buffer + kBufferSize);
}

bool DescriptorBuffer::Drain() {
    if (!m_failure.empty()) {
        return false;
    }
    const std::size_t nPending = static_cast<std::size_t>(pptr() - pbase());
    // Reset before the write, whose bytes stay in place below. If it fails they are not sent
    // again, because m_failure then refuses every later call.
    setp(m_buffer, m_buffer + kBufferSize);
    return nPending == 0 || WriteToDescriptor(m_descriptor, m_buffer, nPending, &m_failure);
}

// Called with a character when the buffer is full, or with eof just to empty it. Draining first
// makes room for the character.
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
    // With 16000 of the 16384 bytes in use, 384 more are copied in; 385 cause the 16000 to be
    // written first, then the 385 directly, which keeps the order.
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

// The -1 is what makes the stream's flush report failure.
int DescriptorBuffer::sync() {
    return Drain() ? 0 : -1;
}

int FinishOutput(int status, std::ostream& out, const DescriptorBuffer& buffer, std::ostream& err) {
    if (out.flush()) {
        return status;
    }
    err << "velmora: standard output: cannot be written: "
        << (buffer.Failure().empty() ? std::string("the stream failed") : buffer.Failure()) << "\n";
    // A usage error keeps its own status; any other, success included, becomes a failure.
    return status == kExitUsage ? status : kExitFailure;
}

int ReportUnexpectedException(std::ostream& err) {
    std::string strWhat = "an exception of unknown type";
    try {
        // Rethrows the exception being handled to learn its type; with none in progress, this
        // would terminate the program.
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

// On Windows a path built straight from a std::string would be read in the system's code page, not
// as UTF-8.
std::filesystem::path PathOf(const std::string& path) {
    return std::filesystem::u8path(path);
}

}  // namespace tool

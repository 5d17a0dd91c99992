// Reading the tool's input files and writing its output files.
#ifndef VELMORA_TOOL_FILES_H
#define VELMORA_TOOL_FILES_H

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace tool {

// Configuration files are small; anything larger than this is refused before it is read.
constexpr std::uintmax_t kMaxInputSize = 16u * 1024u * 1024u;

struct FileContent {
    bool ok;
    std::string content;  // the file's bytes when ok
    std::string error;    // one line saying why it cannot be used, when not ok
};

// Why path names no regular file that can be read ("no such file", "is a directory, not a
// file", ...); empty when it names one.
std::string RegularFileProblem(const std::string& path);

// The bytes of a text file. Refuses, with a message naming the path, a missing file, a
// directory or other non-regular file, a file larger than kMaxInputSize, and a file that cannot
// be read. A NUL byte is no refusal: the library reads a file up to it, and so does the tool.
FileContent ReadTextFile(const std::string& path);

// An output file of the tool, written in three steps. A regular file, or a name that is not
// there yet, is written whole or not at all: into a temporary file beside it (beside a
// symbolic link's final target, so that the link stays a link), which replaces it with the
// existing file's permissions on Commit. Anything else (a device, a FIFO, an open descriptor
// named under /proc) is opened and written directly, never replaced or removed. On POSIX,
// SIGINT and SIGTERM before Commit remove the temporary file; only one output file is open at a
// time.
class OutputFile {
public:
    OutputFile() = default;
    // Removes the temporary file of an output that was not committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Each step returns false, with *error naming the path and saying why, when it fails;
    // the target is then as it was.
    bool Open(const std::string& path, std::string* error);
    bool Write(const std::string& content, std::string* error);
    bool Commit(std::string* error);

private:
    void Discard();
    bool Fail(const std::string& reason, std::string* error);

    std::string m_path;           // as the user named it
    std::string m_targetPath;     // the file the temporary file replaces
    std::string m_temporaryPath;  // empty when the output is written directly
    int m_descriptor = -1;
};

// Open, Write and Commit in one.
bool WriteOutputFile(const std::string& path, const std::string& content, std::string* error);

// Writes all of data to an open descriptor, through partial writes and interruptions; false,
// with *error saying why, when a write fails or writes nothing.
bool WriteToDescriptor(int descriptor, const char* data, std::size_t size, std::string* error);

// A stream buffer over a descriptor, such as standard output's, that checks every write: after
// the first failed or short write every later write fails too, the stream reports failure, and
// Failure() says why.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int descriptor);
    const std::string& Failure() const { return m_failure; }

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    bool Drain();

    static constexpr std::size_t kBufferSize = 16 * 1024;
    int m_descriptor;
    std::string m_failure;
    char m_buffer[kBufferSize];
};

// The tool's exit status once its command has run: standard output is flushed, and a write to
// it that failed turns the status into a failure with one message on err.
int FinishOutput(int status, std::ostream& out, const DescriptorBuffer& buffer, std::ostream& err);

// The exit status for an exception that escaped a command, from within its catch block, after
// one line about it on err.
int ReportUnexpectedException(std::ostream& err);

// Puts standard output into binary mode, so that text goes out byte for byte.
void SetBinaryStdout();

// The command-line arguments as UTF-8, whatever the platform's code page.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// A UTF-8 path as the file system takes it.
std::filesystem::path PathOf(const std::string& path);

}  // namespace tool

#endif  // VELMORA_TOOL_FILES_H

// Reading the tool's input files and writing its output files.
#ifndef VELMORA_TOOL_FILES_H
#define VELMORA_TOOL_FILES_H

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "public/settingsformat.h"

namespace tool {

// Configuration files are small; anything larger than the library reads is refused before it
// is read.
constexpr std::uintmax_t kMaxInputSize = settingsformat::kMaxConfigFileSize;

struct FileContent {
    bool ok;
    std::string content;  // the file's bytes when ok
    std::string error;    // one line saying why it cannot be used, when not ok
};

// Why path names no regular file that can be read ("no such file", "is a directory, not a
// file", "is on procfs, ..."); empty when it names one.
std::string RegularFileProblem(const std::string& path);

// The bytes of the regular file that path names, at most maxSize of them: empty, with
// *content holding them, or why they cannot be had (as RegularFileProblem says it, or "is too
// large ...", "cannot be read: ..."). No read ever waits: on POSIX the file stays non-blocking
// while it is read, and a file on procfs or sysfs (which calls itself regular but is made by
// the kernel as it is read, and may wait or change what it reports) is refused before any read.
std::string ReadRegularFile(const std::string& path, std::uintmax_t maxSize, std::string* content);

// The bytes of a file open for reading, at most maxSize of them, as ReadRegularFile reads
// them: empty, with *content holding them, or why they cannot be had.
std::string ReadDescriptor(int descriptor, std::uintmax_t maxSize, std::string* content);

// The words of ReadRegularFile for a file above the ceiling.
std::string TooLargeProblem(std::uintmax_t size, std::uintmax_t maxSize);

// The path that names standard input where a file is read, and standard output where one is
// written, as in every Unix tool; a file of that name is reached as ./-.
constexpr char kStandardStream[] = "-";
bool IsStandardStream(const std::string& path);

// The bytes of standard input up to its end, at most maxSize of them, waiting for them as a
// pipe or terminal gives them: empty, with *content holding them, or why they cannot be had.
std::string ReadStandardInput(std::uintmax_t maxSize, std::string* content);

// While one is held, standard input is read at most once: every "-" of the command line (diff
// - -) gets the same bytes, which a second read would not find.
class StandardInputOnce {
public:
    StandardInputOnce();
    ~StandardInputOnce();
    StandardInputOnce(const StandardInputOnce&) = delete;
    StandardInputOnce& operator=(const StandardInputOnce&) = delete;
};

// The bytes of a text file, or of standard input for "-", bounded as files are. Refuses, with
// a message naming the path ("standard input" for "-"), what ReadRegularFile refuses. A NUL
// byte is no refusal: the library reads a file up to it, and so does the tool.
FileContent ReadTextFile(const std::string& path);

// The permissions of an output file that is not there yet: those the umask leaves, as any
// created file gets them, or only the owner's, for a file that holds a secret (the decrypted
// settings). A file that exists keeps its own. On Windows the directory's access list decides.
enum class NewFileMode { FromUmask, OwnerOnly };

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
    bool Open(const std::string& path, std::string* error,
              NewFileMode newFileMode = NewFileMode::FromUmask);
    bool Write(const std::string& content, std::string* error);
    bool Commit(std::string* error);
    // The open file's descriptor, to write through a DescriptorBuffer.
    int Descriptor() const { return m_descriptor; }

private:
    void Discard();
    bool Fail(const std::string& reason, std::string* error);

    std::string m_path;           // as the user named it
    std::string m_targetPath;     // the file the temporary file replaces
    std::string m_temporaryPath;  // empty when the output is written directly
    int m_descriptor = -1;
};

// Why an output file cannot be made beside its target in directory: -o replaces a file
// whole, by renaming a new one over it, and so needs to write the directory, not only the file.
std::string UnwritableDirectoryReason(const std::string& reason, const std::string& directory);

// The name of an output's temporary file beside the target named name: the name, cut where
// needed, and a random suffix from number. It fits wherever name fits: within 255 bytes of
// UTF-8, as Linux counts, which also keeps it within 255 UTF-16 units, as Windows counts (a
// unit takes at least one byte), and within what Wine's host takes. Never cut inside a
// character.
std::string TemporaryFileName(const std::string& name, unsigned number);

// Open, Write and Commit in one.
bool WriteOutputFile(const std::string& path, const std::string& content, std::string* error,
                     NewFileMode newFileMode = NewFileMode::FromUmask);
// The same for output made as it is written: write gets a stream over the open file, whose
// every write is checked.
bool WriteOutputFile(const std::string& path, const std::function<void(std::ostream&)>& write,
                     std::string* error);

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

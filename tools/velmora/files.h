// Reading the tool's input files and writing its output files.
#ifndef VELMORA_TOOL_FILES_H
#define VELMORA_TOOL_FILES_H

#include <cstdint>
#include <filesystem>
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

// The bytes of a text file. Refuses, with a message naming the path, a missing file, a
// directory or other non-regular file, a file larger than kMaxInputSize, a file that cannot be
// read, and a binary file (one holding a NUL byte).
FileContent ReadTextFile(const std::string& path);

// Writes content to path as a whole or not at all: into a temporary file beside it, which is
// then renamed over path. On failure path is as it was, no temporary file is left, and *error
// says why.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error);

// Puts standard output into binary mode, so that text goes out byte for byte.
void SetBinaryStdout();

// The command-line arguments as UTF-8, whatever the platform's code page.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// A UTF-8 path as the file system takes it.
std::filesystem::path PathOf(const std::string& path);

}  // namespace tool

#endif  // VELMORA_TOOL_FILES_H

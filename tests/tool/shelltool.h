// For the tests that run the built velmora program through /bin/sh: a file's bytes, and a text
// quoted as one shell word.
#ifndef VELMORA_TESTS_TOOL_SHELLTOOL_H
#define VELMORA_TESTS_TOOL_SHELLTOOL_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tooltest {

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string ShellQuote(const std::string& text) {
    std::string strQuoted = "'";
    for (const char ch : text) {
        strQuoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return strQuoted + "'";
}

}  // namespace tooltest

#endif  // VELMORA_TESTS_TOOL_SHELLTOOL_H

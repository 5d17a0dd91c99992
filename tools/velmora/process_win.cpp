#include <fcntl.h>
#include <io.h>
#include <windows.h>
// windows.h first.
#include <shellapi.h>

#include <cstdio>

#include "files.h"
#include "opener.h"
#include "public/linkresolver.h"
#include "public/textconversion.h"

namespace tool {

// The C runtime's text mode would turn each LF into CR LF.
void SetBinaryStdout() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

// The ANSI arguments cannot hold every file name: take the wide command line instead.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    int nArguments = 0;
    LPWSTR* wsArguments = CommandLineToArgvW(GetCommandLineW(), &nArguments);
    if (wsArguments == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < nArguments; ++i) {
        arguments.push_back(WideToUtf8(wsArguments[i]));
    }
    LocalFree(wsArguments);
    return arguments;
}

// ShellExecuteW returns once the address is handed on: what becomes of it is never told.
OpenerResult HandToOpener(const std::string& address) {
    if (!OpenInShell(address)) {
        return {OpenerResult::State::NotStarted, StartFailureReason(GetLastError())};
    }
    return {OpenerResult::State::Started, "the shell reports only that it started"};
}

}  // namespace tool

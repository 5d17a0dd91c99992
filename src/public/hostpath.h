// The path of the host executable: the program that loaded the library, not the library's own file.
#ifndef VELMORA_PUBLIC_HOSTPATH_H
#define VELMORA_PUBLIC_HOSTPATH_H

#include <string>

// The full path of the host executable, however long; empty when it cannot be obtained.
std::wstring GetHostExecutablePath();

#endif  // VELMORA_PUBLIC_HOSTPATH_H

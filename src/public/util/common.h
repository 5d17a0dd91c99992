// Common utilities: version text of a module file, file-system, process and platform helpers,
// and path and command-line text helpers. Wide text is UTF-16.
#ifndef VELMORA_UTIL_COMMON_H
#define VELMORA_UTIL_COMMON_H

#include <cstdint>
#include <string>

// The product version of a module file as dotted numbers: three for fieldCount 3, four for any
// count other than 1, 2 and 3. Empty when the file has no version resource.
std::wstring GetVersionText(std::wstring path, int fieldCount);

// Copies the tree under `from` into `to`. True when every entry was copied, and when `from`
// does not exist; on failure the thread's last-error value is the first failing copy's code.
bool CopyFolder(std::wstring to, std::wstring from);

// Creates every directory along a path; the Windows error code of the final creation.
std::uint32_t CreateDirectoryChain(std::wstring path);

bool IsDirectory(std::wstring path);
bool IsFile(std::wstring path);
std::int64_t GetFileSizeByPath(std::wstring path);

// 1 when a process with this executable file name runs, else 0. Case-folds A to Z only.
int IsProcessRunning(std::wstring name);
// Terminates the first matching process that may be terminated.
bool KillProcessByName(std::wstring name);
// True when a 32-bit process runs on a 64-bit system.
bool IsWow64();
// The root of the host executable's path.
std::string GetHostDriveRoot();

// The path helpers split where the platform separates components (platform::IsPathSeparator):
// at a slash or a backslash on Windows, at a slash alone elsewhere, where a backslash is part of
// a name. CreateDirectoryChain follows the same rule.

// The text prepared to stand between two quotation marks as one command-line argument.
std::wstring EscapeQuotedArgument(std::wstring text);
std::wstring GetFileName(std::wstring path);
std::wstring GetFileExtension(std::wstring path);
std::wstring GetFileBaseName(std::wstring path);
std::wstring GetParentPath(std::wstring path);

#endif  // VELMORA_UTIL_COMMON_H

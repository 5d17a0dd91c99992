// The whole-file read with its ceiling, through the Windows API subset.
#include "public/boundedfileread.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"

namespace {

// Closes the file however the read ends.
class HeldFile {
public:
    explicit HeldFile(HANDLE handle) : m_handle(handle) {}
    ~HeldFile() {
        if (m_handle != INVALID_HANDLE_VALUE) {
            CloseHandle(m_handle);
        }
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    HANDLE Handle() const { return m_handle; }

private:
    HANDLE m_handle;
};

}  // namespace

std::string ReadBoundedFile(const std::wstring& path, std::size_t maxSize, std::size_t reserve) {
    const HeldFile file(CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (file.Handle() == INVALID_HANDLE_VALUE || GetFileType(file.Handle()) != FILE_TYPE_DISK ||
        !GetFileSizeEx(file.Handle(), &size) || size.QuadPart < 0 ||
        static_cast<std::uint64_t>(size.QuadPart) > maxSize) {
        return std::string();
    }
    // One byte more than the file should hold, to see its end, and the room asked for behind it.
    std::string strContent(static_cast<std::size_t>(size.QuadPart) + 1 + reserve, '\0');
    strContent.resize(static_cast<std::size_t>(size.QuadPart) + 1);
    std::size_t nRead = 0;
    for (;;) {
        if (nRead == strContent.size()) {
            if (strContent.size() > maxSize) {
                return std::string();
            }
            strContent.resize(std::min(2 * strContent.size(), maxSize + 1));
        }
        DWORD dwRead = 0;
        if (!ReadFile(file.Handle(), &strContent[nRead],
                      static_cast<DWORD>(strContent.size() - nRead), &dwRead, nullptr)) {
            return std::string();
        }
        if (dwRead == 0) {
            break;
        }
        nRead += dwRead;
    }
    strContent.resize(nRead);
    return strContent;
}

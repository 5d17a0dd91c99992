// A host built the way Microsoft's compiler builds one: MSVC C++ ABI (thiscall members, its
// vtable layout, its name decoration), no C run-time library, kernel32 and Velmora.lib only.
// It writes a QNConfig.json beside itself, asks all four slots, and exits with the number of
// wrong answers.
#include "velmora/ILinkManager.h"

extern "C" {
__declspec(dllimport) void __stdcall ExitProcess(unsigned int exitCode);
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long handle);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* buffer, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) unsigned long __stdcall GetModuleFileNameW(void* module, wchar_t* path,
                                                                 unsigned long size);
__declspec(dllimport) void* __stdcall CreateFileW(const wchar_t* path, unsigned long access,
                                                  unsigned long share, void* security,
                                                  unsigned long disposition, unsigned long flags,
                                                  void* templateFile);
__declspec(dllimport) int __stdcall CloseHandle(void* handle);
__declspec(dllimport) int __stdcall DeleteFileW(const wchar_t* path);

// The compiler may call these for array initialisation even without a run-time library.
void* memset(void* destination, int value, decltype(sizeof 0) size) {
    auto* bytes = static_cast<unsigned char*>(destination);
    for (decltype(size) i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>(value);
    }
    return destination;
}
}

namespace {

constexpr unsigned long kStdOutput = static_cast<unsigned long>(-11);
constexpr unsigned long kGenericWrite = 0x40000000;
constexpr unsigned long kCreateAlways = 2;

// The worked example settings, encrypted with the default payload key and IV by OpenSSL.
const char kConfig[] =
    "{\"Velmora\": \""
    "b1IEMQ+IAq2FuhNdPJPv3Bp9pCuwwCwxEerqfIffzT7Qnm8KaVQMoVSKoklhoZ/92LBRTfOxLL9aDaeFA2haFDeuyhiV"
    "+puFchlBRXDpMj99uf+ASAwZfxWn2M/EpUclYpGfZpmVBGGfvowjAcIZhJMHWDddOTm4Pfe1f/XuEtzfgqhpcGAwi1VD"
    "y0dfj7xbvl4S43PActh8Rdk65QM4KxkORM16fl0tQqBomN3STLuPpiRLXFHyZmAKbGuODmenspEVrqyB5ePzRQ952rjj"
    "RfsOrn9GzqT6Ni14grgqVhWjlpCnBXrshK1rrpFKp4PsJbDV7jpfHsaRxcZENTOKwpTtnjPqhVRm1I8+bRVo5UFn9p2i"
    "7pAdn7QYhhwwYbKSzOfkoxwa+ZYlLE+kfi0rBCNaDxQDKCpJUZtotI11NnjJelzVWdrZpxs67atM1Kk8\"}";

unsigned int g_failures = 0;

unsigned long Length(const char* text) {
    unsigned long length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

bool Equal(const char* left, const char* right) {
    while (*left != '\0' && *left == *right) {
        ++left;
        ++right;
    }
    return *left == *right;
}

void Print(const char* text) {
    unsigned long written = 0;
    WriteFile(GetStdHandle(kStdOutput), text, Length(text), &written, nullptr);
}

void Check(bool passed, const char* what) {
    Print(passed ? "ok    " : "WRONG ");
    Print(what);
    Print("\r\n");
    g_failures += passed ? 0 : 1;
}

// QNConfig.json beside this executable.
bool ConfigPath(wchar_t* path, unsigned long size) {
    const unsigned long length = GetModuleFileNameW(nullptr, path, size);
    if (length == 0 || length >= size) {
        return false;
    }
    unsigned long separator = length;
    while (separator > 0 && path[separator - 1] != L'\\') {
        --separator;
    }
    const wchar_t kName[] = L"QNConfig.json";
    if (separator + sizeof kName / sizeof kName[0] > size) {
        return false;
    }
    for (unsigned long i = 0; i < sizeof kName / sizeof kName[0]; ++i) {
        path[separator + i] = kName[i];
    }
    return true;
}

bool WriteConfig(const wchar_t* path) {
    void* file = CreateFileW(path, kGenericWrite, 0, nullptr, kCreateAlways, 0, nullptr);
    if (file == reinterpret_cast<void*>(static_cast<decltype(sizeof 0)>(-1))) {
        return false;
    }
    unsigned long written = 0;
    const bool complete = WriteFile(file, kConfig, Length(kConfig), &written, nullptr) != 0 &&
                          written == Length(kConfig);
    CloseHandle(file);
    return complete;
}

void AskEverySlot() {
    QNCommon::ILinkManager* links = QNCommon::GetLinkManagerObj();
    Check(links != nullptr && links == QNCommon::GetLinkManagerObj(), "one instance");
    if (links == nullptr) {
        return;
    }
    char text[64];
    Check(links->GetProductId() == 1001, "GetProductId: English until a language is selected");
    Check(links->GetHomeForShow(text, sizeof text) && Equal(text, "linkhost/start"),
          "GetHomeForShow: the Base text for English");
    Check(links->SetLanguage(0x0407), "SetLanguage(German) selects");
    Check(links->GetProductId() == 1002, "GetProductId: German");
    Check(!links->SetLanguage(0x040C), "SetLanguage(French) refuses");
    Check(links->GetProductId() == 1002, "GetProductId: still German");
    Check(links->GetHomeForShow(text, sizeof text) && Equal(text, "linkhost/start-de"),
          "GetHomeForShow: German");
    Check(!links->GetHomeForShow(text, 5), "GetHomeForShow refuses a small buffer");
    // Both open nothing (the page is switched off for German; a custom link needs a name), so
    // the calls prove only that slot 1 is reached with its arguments and returns cleanly.
    links->OpenLink(QNCommon::LinkBuy, nullptr);
    links->OpenLink(QNCommon::LinkCustom, nullptr);
    Check(links->GetProductId() == 1002, "OpenLink returns to a sound caller");
}

}  // namespace

extern "C" void mainCRTStartup() {
    wchar_t path[1024];
    if (!ConfigPath(path, sizeof path / sizeof path[0]) || !WriteConfig(path)) {
        Print("cannot write QNConfig.json beside the host\r\n");
        ExitProcess(100);
    }
    AskEverySlot();
    DeleteFileW(path);
    ExitProcess(g_failures);
}

// The facts of the settings format, in one place: the names the reader looks for, the rules it
// applies to them, and the library's link tables. The library reads them from here, and so does
// the tool, so that the two cannot drift apart.
#ifndef VELMORA_PUBLIC_SETTINGSFORMAT_H
#define VELMORA_PUBLIC_SETTINGSFORMAT_H

#include <cstddef>
#include <string>
#include <string_view>

#include "velmora/ILinkManager.h"

namespace settingsformat {

// The configuration file beside the host executable.
constexpr wchar_t kConfigFileName[] = L"QNConfig.json";
// The largest configuration file that is read; real ones hold tens of kilobytes. A larger
// file, like anything but a regular file, loads nothing.
constexpr std::size_t kMaxConfigFileSize = 16 * 1024 * 1024;

// The member of the configuration file that holds the encrypted settings.
constexpr char kPayload[] = "Velmora";

// The members of the settings document.
constexpr char kDomain[] = "Domain";
constexpr char kProductIds[] = "ProdutctIds";
constexpr char kHomeForShow[] = "HomeForShow";
constexpr char kCustoms[] = "Customs";
constexpr char kAgent[] = "Agent";
// Every top-level member the reader looks for, in the order it reads them.
constexpr const char* kSettingsMembers[] = {kDomain, kProductIds, kHomeForShow, kCustoms, kAgent};

// The members of a custom link and of an override.
constexpr char kKey[] = "key";
constexpr char kParameter[] = "Parameter";
constexpr char kAddress[] = "address";

// The language name of the entries that serve every language without one of its own.
constexpr char kBase[] = "Base";
// The override that switches a page off, matched exactly.
constexpr char kDisable[] = "Disable";

// The key an override of a language is stored under, and looked up first: language + "_" + key.
std::string LanguageOverrideKey(std::string_view language, std::string_view key);
// The key an override is stored under: the link key alone for the fallback language kBase
// (what a lookup falls back to), else LanguageOverrideKey.
std::string OverrideKey(std::string_view language, std::string_view key);
// The length of OverrideKey(language, key), and OverrideKey written at out, which has room for
// that many bytes; the number of bytes written.
std::size_t OverrideKeySize(std::string_view language, std::string_view key);
std::size_t WriteOverrideKey(std::string_view language, std::string_view key, char* out);

// LCID 9: language-neutral English, the language until SetLanguage succeeds.
constexpr QNCommon::LinkLcid kInitialLcid = 9;

// The language name an LCID is looked up with: the English name of its language as UTF-8, as
// GetLocaleInfoW reports it; empty for an LCID Windows does not know.
std::string LanguageNameOf(QNCommon::LinkLcid lcid);

// Kinds 0 to 8 are built in; the host may pass any value, and 9 and above name custom links.
constexpr int kBuiltInKindCount = 9;
bool IsBuiltInKind(QNCommon::tagQNProductLinkType kind);

// The key and the action parameter of a built-in page, such as "SUpport" and "a=do", and the
// name of its kind in the public header, such as "LinkSupport".
struct LinkKind {
    QNCommon::tagQNProductLinkType kind;
    const char* key;
    const char* parameter;
    const char* name;
};
// The name in the public header of the kind that stands for every custom link.
constexpr char kCustomKindName[] = "LinkCustom";
extern const LinkKind kLinkKinds[kBuiltInKindCount];
// The entry of a built-in kind from 0 to 8; null for any other kind.
const LinkKind* FindLinkKind(QNCommon::tagQNProductLinkType kind);

// A composed address: domain + kAddressProductId + product id + kAddressParameter + parameter
// + kAddressVersion + version, each piece as it is, unescaped.
constexpr char kAddressProductId[] = "/go?pid=";
constexpr char kAddressParameter[] = "&";
constexpr char kAddressVersion[] = "&v=";
std::string ComposeAddress(std::string_view domain, int productId, std::string_view parameter,
                           std::string_view version);
// The product version of the host executable has this many numbers in a composed address.
constexpr int kVersionFieldCount = 3;

// A name or a text of the settings as the reader keeps it: up to its first NUL, so that
// "\u0000" cuts it.
std::string TextAsRead(const std::string& text);

// Where a configuration file's bytes stop for the reader, which has always read them through
// a text-mode stream: at the first NUL or Ctrl-Z, whichever comes first.
constexpr char kCtrlZ = '\x1A';
struct ReaderCut {
    bool cut;            // false when the reader sees every byte
    std::size_t offset;  // of the byte that ends the reading
    char byte;           // '\0' or kCtrlZ
};
ReaderCut FindReaderCut(const std::string& content);

// The bytes as the JSON reader sees them: up to the cut, with each CR LF read as LF.
std::string ReaderText(const std::string& content);
// The same text made in place of the bytes, without a copy.
void MakeReaderText(std::string* content);

}  // namespace settingsformat

#endif  // VELMORA_PUBLIC_SETTINGSFORMAT_H

// What the shell makes of the addresses the library hands it: whether it opens a page at all,
// and whether the address fits what shells and browsers pass on, as written and as composed.
#include <algorithm>
#include <cstring>

#include "check_units.h"
#include "public/settingsformat.h"
#include "public/textconversion.h"
#include "rules.h"
#include "webaddress.h"

namespace tool {
namespace {

namespace format = settingsformat;

// Shells and browsers in common use refuse or cut addresses longer than this.
constexpr std::size_t kLongestAddress = 2048;
constexpr char kLongAddressEffect[] =
    "common shells and browsers refuse or cut addresses over 2,048 characters";

// The length of a UTF-8 text in UTF-16 code units, as the wide shell call receives it.
std::size_t Utf16Length(const std::string& text) {
    std::size_t nUnits = 0;
    for (const char ch : text) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        nUnits += (byte & 0xC0) == 0x80 ? 0 : (byte >= 0xF0 ? 2 : 1);
    }
    return nUnits;
}

// Whether an address starts with a scheme ("name:" before any '/', '?' or '#'); a drive letter
// such as "C:" counts, as Windows takes it for no page either.
bool HasScheme(const std::string& address) {
    const std::size_t colon = address.find(':');
    return colon != std::string::npos && colon > 0 && colon < address.find_first_of("/?#");
}

// The product id values: the one for every language, or each language's.
std::vector<const JsonNode*> IdValues(const JsonNode& ids) {
    std::vector<const JsonNode*> values;
    if (ids.type == JsonNode::Type::Number) {
        values.push_back(&ids);
    }
    for (const JsonMember& member : ids.members) {
        values.push_back(&member.value);
    }
    return values;
}

}  // namespace

// The shell opens whatever it is given: a path or a program name instead of a page.
void CheckAddress(const std::string& address, std::size_t offset, const std::string& subject,
                  SettingsCheck* check) {
    // The shell takes the address in UTF-16, and the library's conversion makes U+FFFD of
    // ill-formed bytes (split as Windows splits them), so a page of other bytes opens.
    if (ValidUtf8(address) != address) {
        check->Report(rule::kAddressNotUtf8, offset,
                      subject + " holds bytes that are not UTF-8: the library hands the shell " +
                          Quote(WideToUtf8(Utf8ToWide(address))) +
                          ", each ill-formed part as U+FFFD");
    }
    if (!IsWebAddress(address)) {
        if (HasScheme(address)) {
            check->Report(rule::kAddressNotWeb, offset,
                          subject +
                              " is not an http or https address: the shell would open a local "
                              "file or start a program instead of a page");
        } else if (AsciiLower(address.substr(0, 4)) == "www.") {
            check->Report(rule::kAddressSchemeLessWww, offset,
                          subject +
                              " has no scheme: Windows first looks for a program or document "
                              "of that name (in the host's directory, the current directory, "
                              "the system directories and PATH) and opens or runs it if one "
                              "exists, and only otherwise opens the address as http://; the "
                              "Linux opener takes it for a file name and opens nothing; write "
                              "https:// before it");
        } else {
            check->Report(rule::kAddressSchemeLess, offset,
                          subject +
                              " has no scheme: Windows and Linux both take it for the name of a "
                              "file or program, which is opened or run if one exists, and never "
                              "open it as a web page; write https:// before it");
        }
        return;
    }
    if (Utf16Length(address) > kLongestAddress) {
        check->Report(rule::kAddressTooLong, offset,
                      subject + " is " + std::to_string(Utf16Length(address)) +
                          " characters long: " + kLongAddressEffect);
    }
    // U+2028 reaches the shell as a line feed.
    const bool bControl = address.find("\xE2\x80\xA8") != std::string::npos ||
                          std::any_of(address.begin(), address.end(), [](char ch) {
                              return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F;
                          });
    if (address.find_first_of(" \"") != std::string::npos || bControl) {
        check->Report(rule::kAddressUnsafeCharacters, offset,
                      subject +
                          " holds spaces, quotation marks or control characters, which the "
                          "library hands to the shell unescaped: the page may not open, or "
                          "another one may");
    }
}

// The longest composed address, without the host's version that ends every one.
void CheckComposedLength(const JsonNode& root, SettingsCheck* check) {
    const SettingsFacts& facts = check->Facts();
    const std::size_t nDomainLength = Utf16Length(facts.domain);
    if (!facts.settingsStored || nDomainLength > kLongestAddress) {
        return;
    }
    std::size_t nLongestId = 1;
    const JsonMember* ids = root.FindMember(format::kProductIds);
    if (ids != nullptr) {
        for (const JsonNode* value : IdValues(ids->value)) {
            if (value->isInt32) {
                nLongestId = std::max(nLongestId, std::to_string(value->int32).size());
            }
        }
    }
    std::size_t nLongestParameter = 0;
    for (const format::LinkKind& kind : format::kLinkKinds) {
        nLongestParameter = std::max(nLongestParameter, Utf16Length(kind.parameter));
    }
    for (const std::string& key : check->CustomKeys()) {
        nLongestParameter =
            std::max(nLongestParameter, Utf16Length(check->Library().GetCustomParameter(key)));
    }
    const std::size_t nLength = nDomainLength + std::strlen(format::kAddressProductId) +
                                nLongestId + std::strlen(format::kAddressParameter) +
                                nLongestParameter + std::strlen(format::kAddressVersion);
    if (nLength > kLongestAddress) {
        check->Report(rule::kComposedAddressTooLong, facts.domainOffset,
                      "the longest composed address is " + std::to_string(nLength) +
                          " characters long before the host's version: " + kLongAddressEffect);
    }
}

}  // namespace tool

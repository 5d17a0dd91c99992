// The domain: the start of every composed address, without which the library stores none of
// the settings.
#include "check_units.h"
#include "public/settingsformat.h"
#include "rules.h"

namespace tool {

void CheckDomain(const JsonNode& root, SettingsCheck* check) {
    namespace format = settingsformat;
    const std::string strNothingStored =
        ": the library stores none of these settings (no product ids, texts, custom links or "
        "overrides)";
    const JsonNode* value = check->Section(
        root, {format::kDomain, &JsonNode::IsString, rule::kStartAddressMissing,
               "no " + Quote(format::kDomain) + strNothingStored, rule::kStartAddressNotString,
               Quote(format::kDomain) + " is not a string" + strNothingStored});
    if (value == nullptr) {
        return;
    }
    check->settingsStored = true;
    check->CheckCut(value->text, value->offset, Quote(format::kDomain));
    check->domain = LibraryText(value->text);
    check->domainOffset = value->offset;
    CheckAddress(check->domain, value->offset,
                 Quote(format::kDomain) + ", the start of every composed address,", check);
    if (!check->domain.empty() && check->domain.back() == '/') {
        check->Report(
            rule::kStartAddressSlash, value->offset,
            Quote(format::kDomain) + " ends with a slash: composed addresses hold \"//go?pid=\"");
    }
}

}  // namespace tool

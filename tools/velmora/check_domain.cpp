// The domain: the start of every composed address, without which the library stores none of
// the settings.
#include "check_units.h"
#include "public/settingsformat.h"
#include "rules.h"

namespace tool {

// Reads the domain through Section and, when it is a string, leaves settingsStored, the domain and
// its offset in the shared facts for the units that run later. Otherwise the facts keep their
// defaults, and CheckRoot still goes on to the other units unless the check is decided.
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
    SettingsFacts& facts = check->Facts();
    // Set for an empty string too: the type alone decides whether the rest is stored.
    facts.settingsStored = true;
    check->CheckCut(value->text, value->offset, Quote(format::kDomain));
    facts.domain = LibraryText(value->text);
    facts.domainOffset = value->offset;
    CheckAddress(facts.domain, value->offset,
                 Quote(format::kDomain) + ", the start of every composed address,", check);
    if (!facts.domain.empty() && facts.domain.back() == '/') {
        check->Report(rule::kStartAddressSlash, value->offset,
                      Quote(format::kDomain) + " ends with a slash: composed addresses hold " +
                          Quote(std::string("/") + format::kAddressProductId));
    }
}

}  // namespace tool

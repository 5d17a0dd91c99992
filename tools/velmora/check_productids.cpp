// The product ids: one for every language, or one per language name; a language without one
// is refused by SetLanguage.
#include "check_units.h"
#include "public/settingsformat.h"
#include "rules.h"

namespace tool {

// Sorts the section by its type: a number is one id for all languages, an object holds an id per
// name, and anything else leaves every language without one. For an object it sets idsPerLanguage
// in the shared facts, then checks each member's name before its value.
void CheckProductIds(const JsonNode& root, SettingsCheck* check) {
    namespace format = settingsformat;
    // Looked up directly, not through Section, because SectionRules holds one type test and this
    // section may have either of two types.
    const JsonMember* ids = root.FindMember(format::kProductIds);
    const std::string strNone =
        "no language has a product id: SetLanguage refuses every LCID and composed addresses "
        "carry " +
        Quote(std::string(format::kAddressProductId) + "0");
    if (ids == nullptr) {
        check->Report(rule::kProductIdsMissing, root.offset,
                      "no " + Quote(format::kProductIds) + ": " + strNone);
        return;
    }
    const JsonNode& value = ids->value;
    if (value.type == JsonNode::Type::Number) {
        // int32 is read only once isInt32 holds. So 3000000000, above the limit of 2147483647, is
        // reported as ignored, 0 as no id, and 7 passes without a finding.
        if (!value.isInt32) {
            check->Report(
                rule::kProductIdNotInt32, value.offset,
                "the product id is not a 32-bit integer: the library ignores it, so " + strNone);
        } else if (value.int32 == 0) {
            check->Report(rule::kProductIdZero, value.offset,
                          "product id 0 means none, so " + strNone);
        }
        return;
    }
    if (!value.IsObject()) {
        check->Report(
            rule::kProductIdsWrongType, value.offset,
            Quote(format::kProductIds) + " is neither an object nor a number: " + strNone);
        return;
    }
    check->Facts().idsPerLanguage = true;
    NameOffsets lastByName;
    for (const JsonMember& member : value.members) {
        check->CheckCut(member.name, member.nameOffset, "language name");
        const std::string strLanguage = LibraryText(member.name);
        // The fallback name gets this finding in place of the language name check, yet its repeats
        // and its value are still checked below like those of other members.
        if (strLanguage == format::kBase) {
            check->Report(rule::kFallbackProductId, member.nameOffset,
                          Quote(format::kBase) +
                              " is no fallback among the product ids: a language without an "
                              "id of its own has none");
        } else {
            check->CheckLanguageName(strLanguage, member.nameOffset, false);
        }
        // What the library ended up with for this language, which may not be this member's value
        // when the name is repeated or the value is ignored.
        const int iUsed = check->Library().GetProductIdByLanguage(strLanguage);
        check->NoteRepeat(&lastByName, strLanguage, member.nameOffset,
                          "language " + Quote(strLanguage),
                          "the library uses product id " + std::to_string(iUsed));
        // No separate test for a number is made here, so a value of another type is reported by
        // this branch as well.
        if (!member.value.isInt32) {
            check->Report(rule::kProductIdNotInt32, member.value.offset,
                          "the product id of " + Quote(strLanguage) +
                              " is not a 32-bit integer: the library ignores it (the "
                              "language's product id is " +
                              std::to_string(iUsed) + ")");
        } else if (member.value.int32 == 0) {
            // Zero is a valid 32-bit integer and passes the test above, so it needs a branch of
            // its own.
            check->Report(rule::kProductIdZero, member.value.offset,
                          "product id 0 means none: SetLanguage refuses " + Quote(strLanguage) +
                              " and its composed addresses carry " +
                              Quote(std::string(format::kAddressProductId) + "0"));
        }
    }
}

}  // namespace tool

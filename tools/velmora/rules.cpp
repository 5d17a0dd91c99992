/*
 * Keeps one table of the problems the tool can report about a settings file and answers lookups in
 * it by rule id. Each row joins an id with a severity, a sentence saying what is wrong and a
 * sentence saying how to mend it. Rules builds the table on its first call and returns that same
 * table from then on; RuleIndex searches it from the front, and SeverityOf goes through RuleIndex
 * to read a row's level. An id without a row yields the table's size as its index, so an index has
 * to be compared with that size before it is used as a subscript.
 */
#include "rules.h"

#include <cstring>

#include "base/debugassert.h"

namespace tool {

// The table is a constant local static: it is built once, on the first call, and its rows neither
// move nor change afterwards, so references to them stay good until the program's statics are
// destroyed. The using directive sits inside the function to keep the short id names out of the
// rest of the namespace.
const std::vector<Rule>& Rules() {
    using namespace rule;
    // One-letter names keep the level short in each row. The level is chosen row by row and is not
    // worked out from the wording, so a change to a message does not change its severity.
    constexpr Severity E = Severity::Error;
    constexpr Severity W = Severity::Warning;
    static const std::vector<Rule> kRules = {
        {kByteOrderMark, E, "The file starts with a byte-order mark, so the library loads nothing.",
         "Save the file as UTF-8 without a BOM."},
        {kNulByte, W, "A NUL byte ends the settings the library reads.",
         "Remove the NUL byte and whatever follows it by mistake."},
        {kCtrlZByte, W, "A Ctrl-Z byte ends the file the library reads.",
         "Remove the Ctrl-Z byte or move it past the end of the content."},
        {kJsonSyntax, E, "The settings are no valid JSON, so the library loads none of them.",
         "Fix the JSON syntax at the position given."},
        {kRootNotObject, E, "The settings are not a JSON object, so the library loads none.",
         "Make the document one JSON object."},
        {kRepeatedMember, W, "A member appears twice; the library uses the first one.",
         "Keep one member of each name."},
        {kRepeatedEntry, W, "A language, custom link or override appears twice.",
         "Keep one entry of each name; the finding tells which one the library keeps."},
        {kMemberNameLookalike, W, "A member name looks like one the library reads but differs.",
         "Spell the member name exactly as the settings format documents it."},
        {kTextCut, W, "A \\u0000 escape cuts a text short.",
         "Remove the \\u0000 escape; the library uses only what precedes it."},
        {kStartAddressMissing, E, "The start address of composed addresses is missing.",
         "Add it: without it the library stores none of the settings."},
        {kStartAddressNotString, E, "The start address of composed addresses is not a string.",
         "Make it a string: otherwise the library stores none of the settings."},
        {kStartAddressSlash, W, "The start address ends with a slash.",
         "Remove the trailing slash: composed addresses would hold a double slash."},
        {kProductIdsMissing, E, "The product ids are missing.",
         "Add the product ids: without them the library refuses every language."},
        {kProductIdsWrongType, E, "The product ids are neither an object nor a number.",
         "Give one number, or an object of numbers by language name."},
        {kProductIdNotInt32, E, "A product id is not a 32-bit integer; the library ignores it.",
         "Write the product id as an integer from -2147483648 to 2147483647."},
        {kProductIdZero, W, "A product id is 0, which means none.",
         "Give the language its real product id."},
        {kFallbackProductId, W, "The fallback language name has no meaning among product ids.",
         "Give each language its own product id."},
        {kLanguageNameUnknown, W, "Windows reports this language name for no LCID.",
         "Spell the English language name as `velmora languages` lists it."},
        {kLanguageUnselectable, W,
         "A language has settings but no product id, so no host selects it.",
         "Add a product id for the language, or remove its settings."},
        {kHomeTextsMissing, E, "The home texts are missing.",
         "Add the home texts, an object of texts by language name."},
        {kHomeTextsNotObject, E, "The home texts are not an object.",
         "Make the home texts an object of texts by language name."},
        {kHomeTextNotString, E, "A home text is not a string; the library ignores it.",
         "Make the language's home text a string."},
        {kCustomLinksNotArray, E, "The custom links are not an array; the library reads none.",
         "Make the custom links an array of objects."},
        {kOverridesNotObject, E, "The address overrides are not an object; the library reads none.",
         "Make the overrides an object of arrays by language name."},
        {kLanguageOverridesNotArray, E,
         "A language's overrides are not an array; the library skips them.",
         "Make the language's overrides an array of objects."},
        {kEntryNotObject, E, "A custom link or override is not an object; the library skips it.",
         "Make each entry an object with its key and its value."},
        {kEntryMemberNotString, E,
         "A key or value of an entry is not a string; the library skips the entry.",
         "Make the entry's key and value strings."},
        {kEntryMemberMissing, E, "An entry lacks its key or value; the library skips it.",
         "Add the missing member, spelled exactly."},
        {kOverrideKeyUnknown, W, "An override's key names no built-in page and no custom link.",
         "Use a key of a built-in page or of a custom link, spelled exactly."},
        {kSwitchOffMisspelled, E, "A page is meant to be switched off, but the word is misspelled.",
         "Spell the word that switches a page off exactly, letter case included."},
        {kOverrideEmpty, W, "An override is empty; the library composes the address instead.",
         "Give an address, or remove the override."},
        {kAddressNotWeb, E, "An address has a scheme other than http or https.",
         "Start the address with http:// or https://."},
        {kAddressUnsafeCharacters, E,
         "An address holds spaces, quotation marks or control characters.",
         "Percent-encode the characters, such as %20 for a space."},
        {kAddressSchemeLessWww, W, "An address starting with www. has no scheme.",
         "Write https:// before it: the shells may run a program of that name instead."},
        {kAddressSchemeLess, E, "An address has no scheme, so the shells take it for a file name.",
         "Write https:// before it."},
        {kAddressTooLong, W, "An address is longer than the shell may pass on.",
         "Shorten the address."},
        {kComposedAddressTooLong, W,
         "A composed address would be longer than the shell may pass on.",
         "Shorten the start address, the product ids or the custom link parameters."},
        {kPayloadNameLookalike, E,
         "The payload member is misspelled, so the library loads nothing.",
         "Spell the payload member exactly."},
        {kPayloadNotString, E, "The payload is not a string, so the library loads nothing.",
         "Write the payload with velmora encrypt."},
        {kPayloadCut, W, "A \\u0000 escape cuts the payload short.",
         "Remove the \\u0000 escape, or write the payload again with velmora encrypt."},
        {kPayloadEmpty, E, "The payload is empty, so the library loads nothing.",
         "Write the payload with velmora encrypt."},
        {kBase64SplitGroup, E, "A line break or blank splits a group of four Base64 characters.",
         "Remove the line break or blank, or write the payload again with velmora encrypt."},
        {kBase64Damaged, E, "The payload is damaged Base64; the library's decoder loses bytes.",
         "Write the payload again with velmora encrypt."},
        {kPayloadNotWholeBlocks, E, "The payload is no whole number of cipher blocks.",
         "Write the payload again with velmora encrypt."},
        {kPayloadWrongKey, E, "The payload does not decrypt with this build's key.",
         "Encrypt the settings with the velmora of the library's build."},
        {kPayloadDecryptsEmpty, E, "The payload decrypts to an empty text.",
         "Encrypt a settings document that is not empty."},
        {kTextNotUtf8, W, "A text holds bytes that are not UTF-8.",
         "Save the file as UTF-8, or write the characters as \\u escapes."},
        {kAddressNotUtf8, E,
         "An address holds bytes that are not UTF-8, which reach the shell as U+FFFD.",
         "Percent-encode the bytes, such as %FF, or write the characters as UTF-8."},
    };
    return kRules;
}

// Returns the position of the first row with this id: the byte-order-mark row gives 0, the
// NUL-byte row 1. The ids are compared by their characters, letter case included, and not by
// pointer, so an id from any source matches if it is spelled the same. The id must be a
// NUL-terminated string and not null, because strcmp reads it.
std::size_t RuleIndex(const char* id) {
    const std::vector<Rule>& rules = Rules();
    std::size_t i = 0;
    // The size is tested first, so that the row is not read once i has passed the last one.
    while (i < rules.size() && std::strcmp(rules[i].id, id) != 0) {
        ++i;
    }
    // Here i is either the matching row or, after a search without a match, the size of the table.
    return i;
}

// Gives the level written in the rule's row; the NUL-byte rule, for instance, is found at index 1
// and yields Warning. Each call searches the table again.
Severity SeverityOf(const char* id) {
    const std::size_t index = RuleIndex(id);
    VELMORA_ASSERT(index < Rules().size());
    // Repeats the range test instead of relying on the assertion, so the subscript stays within
    // the table even where the assertion does not stop the program. An id without a row counts as
    // an Error, so it is not played down as a mere warning.
    return index < Rules().size() ? Rules()[index].level : Severity::Error;
}

}  // namespace tool

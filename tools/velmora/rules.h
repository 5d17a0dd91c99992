// The kinds of finding the checker reports, each with a stable identifier that CI tools and
// editors can match on while the message texts change.
#ifndef VELMORA_TOOL_RULES_H
#define VELMORA_TOOL_RULES_H

#include <cstddef>
#include <vector>

namespace tool {

enum class Severity { Error, Warning };

struct Rule {
    const char* id;  // kebab-case, never renamed once published
    Severity level;  // the severity of every finding of this kind
    const char* summary;
    const char* help;  // one line: what to do about it
};

namespace rule {
constexpr char kByteOrderMark[] = "byte-order-mark";
constexpr char kNulByte[] = "nul-byte";
constexpr char kCtrlZByte[] = "ctrl-z-byte";
constexpr char kJsonSyntax[] = "json-syntax";
constexpr char kRootNotObject[] = "root-not-object";
constexpr char kRepeatedMember[] = "repeated-member";
constexpr char kRepeatedEntry[] = "repeated-entry";
constexpr char kMemberNameLookalike[] = "member-name-lookalike";
constexpr char kTextCut[] = "text-cut-by-nul";
constexpr char kStartAddressMissing[] = "start-address-missing";
constexpr char kStartAddressNotString[] = "start-address-not-string";
constexpr char kStartAddressSlash[] = "start-address-trailing-slash";
constexpr char kProductIdsMissing[] = "product-ids-missing";
constexpr char kProductIdsWrongType[] = "product-ids-wrong-type";
constexpr char kProductIdNotInt32[] = "product-id-not-int32";
constexpr char kProductIdZero[] = "product-id-zero";
constexpr char kFallbackProductId[] = "fallback-product-id";
constexpr char kLanguageNameUnknown[] = "language-name-unknown";
constexpr char kLanguageUnselectable[] = "language-unselectable";
constexpr char kHomeTextsMissing[] = "home-texts-missing";
constexpr char kHomeTextsNotObject[] = "home-texts-not-object";
constexpr char kHomeTextNotString[] = "home-text-not-string";
constexpr char kCustomLinksNotArray[] = "custom-links-not-array";
constexpr char kOverridesNotObject[] = "overrides-not-object";
constexpr char kLanguageOverridesNotArray[] = "language-overrides-not-array";
constexpr char kEntryNotObject[] = "entry-not-object";
constexpr char kEntryMemberNotString[] = "entry-member-not-string";
constexpr char kEntryMemberMissing[] = "entry-member-missing";
constexpr char kOverrideKeyUnknown[] = "override-key-unknown";
constexpr char kSwitchOffMisspelled[] = "switch-off-misspelled";
constexpr char kOverrideEmpty[] = "override-empty";
constexpr char kAddressNotWeb[] = "address-not-web";
constexpr char kAddressUnsafeCharacters[] = "address-unsafe-characters";
constexpr char kAddressSchemeLessWww[] = "address-scheme-less-www";
constexpr char kAddressSchemeLess[] = "address-scheme-less";
constexpr char kAddressTooLong[] = "address-too-long";
constexpr char kComposedAddressTooLong[] = "composed-address-too-long";
constexpr char kPayloadNameLookalike[] = "payload-name-lookalike";
constexpr char kPayloadNotString[] = "payload-not-string";
constexpr char kPayloadCut[] = "payload-cut-by-nul";
constexpr char kPayloadEmpty[] = "payload-empty";
constexpr char kBase64SplitGroup[] = "base64-split-group";
constexpr char kBase64Damaged[] = "base64-damaged";
constexpr char kPayloadNotWholeBlocks[] = "payload-not-whole-blocks";
constexpr char kPayloadWrongKey[] = "payload-wrong-key";
constexpr char kPayloadDecryptsEmpty[] = "payload-decrypts-empty";
constexpr char kTextNotUtf8[] = "text-not-utf8";
constexpr char kAddressNotUtf8[] = "address-not-utf8";
}  // namespace rule

// Every rule, in a fixed order: a rule's index here is its index in a SARIF log.
const std::vector<Rule>& Rules();

// The index of a rule in Rules(); Rules().size() for an unknown identifier.
std::size_t RuleIndex(const char* id);

// The severity of every finding of a rule: the table's, the one place that tells it.
Severity SeverityOf(const char* id);

}  // namespace tool

#endif  // VELMORA_TOOL_RULES_H

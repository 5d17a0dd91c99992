// The agent overrides: by language (or the fallback), the addresses that stand in for composed
// ones, or the word that switches a page off.
#include <algorithm>

#include "check_units.h"
#include "linknames.h"
#include "public/settingsformat.h"
#include "rules.h"

namespace tool {
namespace {

namespace format = settingsformat;

void CheckAgentKey(const std::string& key, const JsonNode& entry, SettingsCheck* check) {
    const std::vector<std::string>& builtIn = BuiltInLinkKeys();
    if (std::find(builtIn.begin(), builtIn.end(), key) != builtIn.end() ||
        check->CustomKeys().count(key) != 0) {
        return;
    }
    std::string strMessage = "no built-in page and no custom link in " + Quote(format::kCustoms) +
                             " has the key " + Quote(key) +
                             ": this override serves only a host that asks for the custom link " +
                             Quote(key);
    const std::string strLookalike = check->KeyLookalike(key);
    if (!strLookalike.empty()) {
        strMessage +=
            " (keys are matched exactly: the library spells it " + Quote(strLookalike) + ")";
    }
    check->Report(rule::kOverrideKeyUnknown, entry.FindMember(format::kKey)->value.offset,
                  strMessage);
}

void CheckOverride(const std::string& address, const JsonMember& member, SettingsCheck* check) {
    if (address == format::kDisable) {
        return;
    }
    if (LooksLike(address, format::kDisable)) {
        check->Report(rule::kSwitchOffMisspelled, member.value.offset,
                      "did you mean " + Quote(format::kDisable) +
                          "? (the library switches a link off only for that exact text): the "
                          "library hands " +
                          Quote(address) + " to the shell as an address");
        return;
    }
    if (address.empty()) {
        check->Report(rule::kOverrideEmpty, member.value.offset,
                      "an empty override: the library composes the address instead, and does "
                      "not fall back to a " +
                          Quote(format::kBase) + " override");
        return;
    }
    CheckAddress(address, member.value.offset, "this override, opened unchanged,", check);
}

}  // namespace

void CheckAgent(const JsonNode& root, SettingsCheck* check) {
    const JsonNode* languages = check->Section(
        root,
        {format::kAgent, &JsonNode::IsObject, nullptr, std::string(), rule::kOverridesNotObject,
         Quote(format::kAgent) + " is not an object: the library reads no address overrides"});
    if (languages == nullptr) {
        return;
    }
    std::map<std::string, std::size_t> firstByKey;
    for (const JsonMember& member : languages->members) {
        const std::string strLanguage = check->LanguageOfMember(member);
        if (!member.value.IsArray()) {
            check->Report(rule::kLanguageOverridesNotArray, member.value.offset,
                          "the overrides of " + Quote(strLanguage) +
                              " are not an array: the library skips them");
            continue;
        }
        // A fallback entry is what a language without an entry of its own gets.
        const std::string strLookupLanguage =
            strLanguage == format::kBase ? std::string() : strLanguage;
        for (const JsonNode& entry : member.value.elements) {
            std::string strKey;
            std::string strAddress;
            if (!check->ReadEntry(entry, format::kAddress, "override", &strKey, &strAddress)) {
                continue;
            }
            CheckAgentKey(strKey, entry, check);
            CheckOverride(strAddress, *entry.FindMember(format::kAddress), check);
            const std::string strStoredKey = format::OverrideKey(strLanguage, strKey);
            check->NoteRepeat(
                &firstByKey, strStoredKey, entry.offset, "override " + Quote(strStoredKey),
                "the library keeps the override " +
                    Quote(check->Library().GetAgentAddress(strLookupLanguage, strKey)));
        }
    }
}

}  // namespace tool

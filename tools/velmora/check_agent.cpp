// The agent overrides: by language (or the fallback), the addresses that stand in for composed
// ones, or the word that switches a page off.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "check_units.h"
#include "lcidsearch.h"
#include "linknames.h"
#include "public/linkresolver.h"
#include "public/settingsformat.h"
#include "rules.h"

namespace tool {
namespace {

namespace format = settingsformat;

// The stored keys of "Base" overrides (the key alone) and of a language's own overrides
// (language + "_" + key) share one space, so a "Base" key such as "English_Home" is where the
// library looks for English's own Home override. The language and link key that a stored key
// serves so, by the resolver's answer; false when it serves none.
bool FindServedLink(const std::string& storedKey, const SettingsCheck& check, std::string* language,
                    std::string* linkKey, LinkAddress* resolved) {
    static const std::size_t nLongestLanguage = [] {
        std::size_t nLongest = 0;
        for (const std::string& name : KnownLanguageNames()) {
            nLongest = std::max(nLongest, name.size());
        }
        return nLongest;
    }();
    const LinkResolver resolver(check.Library());
    // Only a prefix as long as a language name can be one, so a long key costs no more.
    for (std::size_t i = storedKey.find('_'); i != std::string::npos && i <= nLongestLanguage;
         i = storedKey.find('_', i + 1)) {
        const std::string strLanguage = storedKey.substr(0, i);
        const std::string strLinkKey = storedKey.substr(i + 1);
        if (KnownLanguageNames().count(strLanguage) == 0) {
            continue;
        }
        const format::LinkKind* kind = nullptr;
        for (const format::LinkKind& builtIn : format::kLinkKinds) {
            kind = strLinkKey == builtIn.key ? &builtIn : kind;
        }
        if (kind == nullptr && !check.IsCustomKey(strLinkKey)) {
            continue;
        }
        *language = strLanguage;
        *linkKey = strLinkKey;
        *resolved = resolver.Resolve(strLanguage, resolver.ProductId(strLanguage), std::string(),
                                     kind != nullptr ? kind->kind : QNCommon::LinkCustom,
                                     kind != nullptr ? nullptr : strLinkKey.c_str());
        return true;
    }
    return false;
}

void CheckAgentKey(const std::string& language, const std::string& key, const std::string& address,
                   const JsonNode& entry, SettingsCheck* check) {
    const std::vector<std::string>& builtIn = BuiltInLinkKeys();
    if (std::find(builtIn.begin(), builtIn.end(), key) != builtIn.end() ||
        check->IsCustomKey(key)) {
        return;
    }
    const std::size_t offset = entry.FindMember(format::kKey)->value.offset;
    std::string strServedLanguage;
    std::string strServedKey;
    LinkAddress resolved{LinkOutcome::Composed, std::string()};
    if (language == format::kBase &&
        FindServedLink(key, *check, &strServedLanguage, &strServedKey, &resolved)) {
        const bool bThis = resolved.outcome == LinkOutcome::Disabled ? address == format::kDisable
                                                                     : resolved.address == address;
        check->Report(
            rule::kOverrideKeyUnknown, offset,
            "the library stores " + Quote(format::kBase) +
                " overrides under their key alone and a language's own under language + \"_\" "
                "+ key, in one space: the key " +
                Quote(key) + " is where it looks for " + Quote(strServedLanguage) + "'s own " +
                Quote(strServedKey) + " override, so " +
                (bThis ? "it opens this override for that link in " + Quote(strServedLanguage)
                       : "this override shares its place with that one, and the library keeps "
                         "the other"));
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
    check->Report(rule::kOverrideKeyUnknown, offset, strMessage);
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
                          Quote(address) + " to the shell as an address",
                      Fix{member.value.offset, "\"" + address + "\"",
                          "\"" + std::string(format::kDisable) + "\"",
                          "wrote " + Quote(address) + " as " + Quote(format::kDisable)});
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

// The overrides that one member of "Agent" gives a language, as the library reads them.
struct LanguageOverrides {
    std::size_t offset;                                        // of the member's name
    std::vector<std::pair<std::string, std::string>> entries;  // key and address
};

// A language named twice: the library reads the overrides of both into one place, so of the
// earlier it keeps what the later does not replace, as its lookups tell.
void TellRepeatedLanguage(const std::string& language, const LanguageOverrides& earlier,
                          std::size_t offset, SettingsCheck* check) {
    const std::string strLookupLanguage = language == format::kBase ? std::string() : language;
    std::string strKept;
    for (const auto& entry : earlier.entries) {
        if (check->Library().GetAgentAddress(strLookupLanguage, entry.first) == entry.second) {
            strKept += (strKept.empty() ? "" : ", ") + Quote(entry.first);
        }
    }
    check->Report(rule::kRepeatedEntry, earlier.offset,
                  "repeated language " + Quote(language) + " in " + Quote(format::kAgent) +
                      ", again at " + check->At(offset) +
                      ": the library reads the overrides of both, each later one over an "
                      "earlier one of its key; of these it uses " +
                      (strKept.empty() ? std::string("none") : strKept));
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
    NameOffsets lastByKey;
    std::map<std::string, LanguageOverrides> byLanguage;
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
        LanguageOverrides overrides{member.nameOffset, {}};
        for (const JsonNode& entry : member.value.elements) {
            std::string strKey;
            std::string strAddress;
            if (!check->ReadEntry(entry, format::kAddress, "override", &strKey, &strAddress)) {
                continue;
            }
            CheckAgentKey(strLanguage, strKey, strAddress, entry, check);
            CheckOverride(strAddress, *entry.FindMember(format::kAddress), check);
            const std::string strStoredKey = format::OverrideKey(strLanguage, strKey);
            check->NoteRepeat(
                &lastByKey, strStoredKey, entry.offset, "override " + Quote(strStoredKey),
                "the library keeps the override " +
                    Quote(check->Library().GetAgentAddress(strLookupLanguage, strKey)));
            overrides.entries.emplace_back(strKey, strAddress);
        }
        const auto earlier = byLanguage.find(strLanguage);
        if (earlier != byLanguage.end()) {
            TellRepeatedLanguage(strLanguage, earlier->second, member.nameOffset, check);
        }
        byLanguage[strLanguage] = std::move(overrides);
    }
}

}  // namespace tool

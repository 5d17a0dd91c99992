// The custom links: the parameters that composed addresses of custom kinds carry, by key.
#include "check_units.h"
#include "public/settingsformat.h"
#include "rules.h"

namespace tool {

// Walks the array of custom links once, skips each entry that ReadEntry rejects and records the
// key of the others in the shared SettingsCheck. IsCustomKey answers from those recorded keys, so
// a unit that asks about custom keys has to run after this one.
void CheckCustoms(const JsonNode& root, SettingsCheck* check) {
    namespace format = settingsformat;
    const JsonNode* links = check->Section(
        root,
        {format::kCustoms, &JsonNode::IsArray, nullptr, std::string(), rule::kCustomLinksNotArray,
         Quote(format::kCustoms) +
             " is not an array: the library reads no custom links, so they compose with "
             "an empty parameter"});
    if (links == nullptr) {
        return;
    }
    NameOffsets lastByKey;
    for (const JsonNode& entry : links->elements) {
        std::string strKey;
        std::string strParameter;
        if (!check->ReadEntry(entry, format::kParameter, "custom link", &strKey, &strParameter)) {
            continue;
        }
        check->AddCustomKey(strKey);
        // The parameter named here comes from the stored configuration and not from strParameter,
        // since with a repeated key the two may differ.
        check->NoteRepeat(
            &lastByKey, strKey, entry.offset, "custom link " + Quote(strKey),
            "the library uses the parameter " + Quote(check->Library().GetCustomParameter(strKey)));
    }
}

}  // namespace tool

// HomeForShow: the text GetHomeForShow copies for each language, with a fallback.
#include "check_units.h"
#include "public/settingsformat.h"
#include "rules.h"

namespace tool {

// Takes the members in document order: LanguageOfMember gives the name and reports on it, then the
// stored configuration tells which text that language gets. That answer goes into the finding for
// a repeated name and the one for a value that is no string.
void CheckHomeForShow(const JsonNode& root, SettingsCheck* check) {
    namespace format = settingsformat;
    const std::string strNone = "GetHomeForShow copies the empty text for every language";
    const JsonNode* texts = check->Section(
        root, {format::kHomeForShow, &JsonNode::IsObject, rule::kHomeTextsMissing,
               "no " + Quote(format::kHomeForShow) + ": " + strNone, rule::kHomeTextsNotObject,
               Quote(format::kHomeForShow) + " is not an object: " + strNone});
    if (texts == nullptr) {
        return;
    }
    NameOffsets lastByName;
    for (const JsonMember& member : texts->members) {
        const std::string strLanguage = check->LanguageOfMember(member);
        const std::string strUsed = check->Library().GetHomeForShowByLanguage(strLanguage);
        // Noted before the value's type is tested, so an ignored value still counts as a repeat:
        // with `en` given a text and then a number, the first place gets the repeat finding and
        // the number gets its own.
        check->NoteRepeat(&lastByName, strLanguage, member.nameOffset,
                          "language " + Quote(strLanguage),
                          "the library uses the text " + Quote(strUsed));
        if (!member.value.IsString()) {
            check->Report(rule::kHomeTextNotString, member.value.offset,
                          "the text of " + Quote(strLanguage) +
                              " is not a string: the library ignores it (the language gets " +
                              Quote(strUsed) + ")");
        } else {
            check->CheckCut(member.value.text, member.value.offset, "text");
        }
    }
}

}  // namespace tool

// The settings document itself: the bytes the library reads of it, its JSON syntax and its
// member names; then each of its sections, in the library's order of reading them.
#include <algorithm>
#include <iterator>

#include "check_units.h"
#include "loadedfile.h"
#include "public/settingsformat.h"
#include "rules.h"

namespace tool {
namespace {

namespace format = settingsformat;

const std::vector<std::string>& SettingsMemberNames() {
    static const std::vector<std::string> kNames(std::begin(format::kSettingsMembers),
                                                 std::end(format::kSettingsMembers));
    return kNames;
}

void CheckTopLevelNames(const JsonNode& root, SettingsCheck* check) {
    std::map<std::string, const JsonMember*> firstByName;
    for (const JsonMember& member : root.members) {
        check->CheckCut(member.name, member.nameOffset, "member name");
        const std::string strName = LibraryText(member.name);
        const auto inserted = firstByName.emplace(strName, &member);
        if (!inserted.second) {
            check->Report(rule::kRepeatedMember, member.nameOffset,
                          "repeated member " + Quote(strName) +
                              ": the library uses the first one, at " +
                              check->At(inserted.first->second->nameOffset));
        }
        const std::vector<std::string>& names = SettingsMemberNames();
        if (std::find(names.begin(), names.end(), strName) != names.end()) {
            continue;
        }
        const std::string strLookalike = FindLookalike(strName, names);
        if (!strLookalike.empty()) {
            check->Report(rule::kMemberNameLookalike, member.nameOffset,
                          "the library ignores the member " + Quote(strName) + "; it reads " +
                              Quote(strLookalike) + ", spelled exactly so",
                          LetterCaseFix(member, strLookalike));
        }
    }
}

void CheckRoot(const JsonNode& root, SettingsCheck* check) {
    if (!root.IsObject()) {
        check->Report(rule::kRootNotObject, root.offset,
                      "the settings are not a JSON object: the library loads none of them");
        return;
    }
    using Unit = void (*)(const JsonNode&, SettingsCheck*);
    for (const Unit unit : {CheckTopLevelNames, CheckDomain, CheckProductIds, CheckHomeForShow,
                            CheckCustoms, CheckAgent, CheckComposedLength}) {
        if (check->Decided()) {
            return;
        }
        unit(root, check);
    }
}

// Bytes that are not UTF-8 can stand only inside strings of a text RapidJSON reads, as it
// does not validate them; each run of them is told once, at its first byte.
void CheckUtf8(const std::string& text, std::size_t start, CheckFindings* findings) {
    std::size_t i = start;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t runStart = i;
        Utf8Sequence sequence = Utf8SequenceAt(text, i);
        while (!sequence.wellFormed) {
            i += sequence.length;
            if (i == text.size()) {
                break;
            }
            sequence = Utf8SequenceAt(text, i);
        }
        if (i == runStart) {
            i += sequence.length;
            continue;
        }
        findings->Add(rule::kTextNotUtf8, runStart,
                      NameIllFormed(text.substr(runStart, i - runStart)) +
                          " inside a string: the library keeps the bytes as they stand, and "
                          "converts each ill-formed part to U+FFFD where it hands the text to "
                          "Windows (an address, to the shell)");
    }
}

// The fix of a syntax error that is a comma before `}` or `]`: the comma goes.
std::optional<Fix> TrailingCommaFix(const std::string& text, std::size_t comma) {
    const std::size_t next = text.find_first_not_of(" \t\r\n", comma + 1);
    if (text.compare(comma, 1, ",") != 0 || next == std::string::npos ||
        (text[next] != '}' && text[next] != ']')) {
        return std::nullopt;
    }
    return Fix{comma, ",", "", std::string("removed the comma before `") + text[next] + "`"};
}

}  // namespace

Fix ByteOrderMarkFix() {
    return Fix{0, "\xEF\xBB\xBF", "", "removed the byte-order mark"};
}

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string ByteOrderMarkMessage(const std::string& what, const std::string& parseError) {
    return "a byte-order mark (the bytes EF BB BF that some editors put before UTF-8): the "
           "library's JSON reader does not skip it but fails on it (\"" +
           parseError + "\" at the first byte), so it loads none of " + what +
           "; save as UTF-8 without a BOM (the other findings tell what the library reads "
           "then)";
}

void CheckSettingsDocument(const std::string& text, const TextPositions& positions,
                           const AgentConfig& config, const std::string& markError,
                           CheckFindings* findings) {
    const std::string strRead = LibraryText(text);
    if (strRead.size() < text.size() && !IsBlank(text.substr(strRead.size() + 1))) {
        findings->Add(rule::kNulByte, strRead.size(),
                      "a NUL byte: the library reads the settings only up to here and ignores "
                      "the rest");
    }
    std::size_t start = 0;
    if (StartsWithByteOrderMark(strRead)) {
        findings->Add(rule::kByteOrderMark, 0, ByteOrderMarkMessage("these settings", markError),
                      ByteOrderMarkFix());
        start = kByteOrderMarkSize;
    }
    // RapidJSON ends its reading at a NUL as the library does, and then names the NUL.
    const JsonParseResult parsed = ParseJson(text, start);
    if (!parsed.ok) {
        findings->Add(rule::kJsonSyntax, parsed.errorOffset,
                      "JSON syntax: " + parsed.errorMessage + " The library loads no settings.",
                      TrailingCommaFix(text, parsed.errorOffset));
        return;
    }
    CheckUtf8(strRead, start, findings);
    SettingsCheck check(positions, config, findings);
    CheckRoot(parsed.root, &check);
}

}  // namespace tool

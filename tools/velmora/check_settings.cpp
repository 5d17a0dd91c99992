// The settings document itself: the bytes the library reads of it, its JSON syntax and its
// member names; then each of its sections, in the library's order of reading them.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <map>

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

Fix CommaFix(std::size_t comma, char bracket) {
    return Fix{comma, ",", "", std::string("removed the comma before `") + bracket + "`"};
}

// The fix of a syntax error that is a comma before `}` or `]`: the comma goes.
std::optional<Fix> TrailingCommaFix(const std::string& text, std::size_t comma) {
    const std::size_t next = text.find_first_not_of(" \t\r\n", comma + 1);
    if (text.compare(comma, 1, ",") != 0 || next == std::string::npos ||
        (text[next] != '}' && text[next] != ']')) {
        return std::nullopt;
    }
    return CommaFix(comma, text[next]);
}

std::string JsonSyntaxMessage(const std::string& parseError) {
    return "JSON syntax: " + parseError + " The library loads no settings.";
}

bool IsJsonWhiteSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

// A byte that ends a value: a string's closing quote, a closing bracket, the last digit of a
// number or the last letter of true, false or null.
bool EndsValue(char ch) {
    return ch == '"' || ch == '}' || ch == ']' || (ch >= '0' && ch <= '9') || ch == 'e' ||
           ch == 'l';
}

// The commas outside strings of text from start that stand after a value and before a
// closing bracket, blanks aside.
std::vector<std::size_t> CommasBeforeBrackets(const std::string& text, std::size_t start) {
    std::vector<std::size_t> commas;
    bool bInString = false;
    char last = '\0';  // the last byte outside strings that is no blank
    for (std::size_t i = start; i < text.size() && text[i] != '\0'; ++i) {
        const char ch = text[i];
        if (bInString) {
            if (ch == '\\') {
                ++i;
            } else if (ch == '"') {
                bInString = false;
                last = ch;
            }
            continue;
        }
        if (ch == '"') {
            bInString = true;
        } else if (ch == ',' && EndsValue(last)) {
            std::size_t next = i + 1;
            while (next < text.size() && IsJsonWhiteSpace(text[next])) {
                ++next;
            }
            if (next < text.size() && (text[next] == '}' || text[next] == ']')) {
                commas.push_back(i);
            }
        }
        if (!IsJsonWhiteSpace(ch)) {
            last = ch;
        }
    }
    return commas;
}

}  // namespace

std::vector<Finding> TrailingCommaRounds(const std::string& text) {
    // The library's reader stops at a Ctrl-Z, and what it reads before one may be a
    // configuration file of its own, which the check takes otherwise: left to the rounds.
    if (text.find(format::kCtrlZ) != std::string::npos) {
        return {};
    }
    const std::size_t start = StartsWithByteOrderMark(text) ? kByteOrderMarkSize : 0;
    const std::vector<std::size_t> commas = CommasBeforeBrackets(text, start);
    if (commas.empty()) {
        return {};
    }
    // Without all of them, the text reads as the rounds leave it up to its first error: each
    // comma before that error, with its bracket, is the next round's syntax error, since the
    // same bytes come before it, after a value a bracket may follow.
    std::string strWithout;
    strWithout.reserve(text.size());
    std::size_t from = 0;
    for (const std::size_t comma : commas) {
        strWithout.append(text, from, comma - from);
        from = comma + 1;
    }
    strWithout.append(text, from, std::string::npos);
    const JsonParseResult parsed = ParseJson(strWithout, start);
    const TextPositions positions(text);
    std::vector<Finding> rounds;
    for (std::size_t i = 0; i < commas.size(); ++i) {
        const std::size_t comma = commas[i];
        std::size_t bracket = comma + 1;
        while (IsJsonWhiteSpace(text[bracket])) {
            ++bracket;
        }
        // Where the bracket stands once the commas before it are gone.
        if (!parsed.ok && parsed.errorOffset <= bracket - (i + 1)) {
            break;
        }
        // The round's text is this one without the commas before this one: only those of its
        // line move its column.
        const auto before = commas.begin() + static_cast<std::ptrdiff_t>(i);
        const auto removed = [&commas, before](std::size_t at) {
            return std::binary_search(commas.begin(), before, at);
        };
        const std::size_t lineStart = comma == 0 ? 0 : text.rfind('\n', comma - 1) + 1;
        TextPosition position = positions.Of(comma);
        position.column -=
            static_cast<int>(before - std::lower_bound(commas.begin(), before, lineStart));
        // Its excerpt reads at most 120 bytes on either side of the comma within the line, and
        // one more to tell a cut line, so a window of the round's line about it is shown alike.
        constexpr std::size_t kReach = 128;
        std::size_t windowStart = comma;
        for (std::size_t kept = 0; windowStart > lineStart && kept < kReach; --windowStart) {
            kept += removed(windowStart - 1) ? 0 : 1;
        }
        const std::size_t windowEnd =
            std::min({text.find('\n', comma), text.size(), comma + kReach});
        std::string strWindow;
        for (std::size_t at = windowStart; at < windowEnd; ++at) {
            if (!removed(at)) {
                strWindow += text[at];
            }
        }
        const auto removedInWindow = static_cast<std::size_t>(
            before - std::lower_bound(commas.begin(), before, windowStart));
        rounds.push_back({position.line, position.column, SeverityOf(rule::kJsonSyntax),
                          rule::kJsonSyntax, JsonSyntaxMessage(TrailingCommaMessage(text[bracket])),
                          ExcerptAt(strWindow, comma - windowStart - removedInWindow),
                          CommaFix(comma - i, text[bracket])});
    }
    return rounds;
}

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
        findings->Add(rule::kJsonSyntax, parsed.errorOffset, JsonSyntaxMessage(parsed.errorMessage),
                      TrailingCommaFix(text, parsed.errorOffset));
        return;
    }
    CheckUtf8(strRead, start, findings);
    SettingsCheck check(positions, config, findings);
    CheckRoot(parsed.root, &check);
}

}  // namespace tool

/*
 * Turns lists of findings into three kinds of report: text for people, a flat JSON array, and a
 * SARIF 2.1.0 log. The text report passes names, messages and source lines through one escaping
 * routine, which also measures columns so that the caret lands under the right character. Both
 * JSON forms stream through a rapidjson writer into a buffer, so calls must come in document order
 * with each start matched by its end, and strings from outside are first made valid UTF-8. SARIF
 * results also carry a fingerprint hashed from the rule, the file and the line's text.
 */
#include "findingsreport.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>

#include "crypto/sha1.h"
#include "jsondocument.h"
#include "public/jsonallocator.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "terminal.h"

namespace tool {
namespace {

using JsonWriter =
    rapidjson::Writer<JsonStringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingAllocator>;

// Colours as clang shows its diagnostics.
constexpr char kBold[] = "\x1b[1m";
constexpr char kRed[] = "\x1b[1;31m";
constexpr char kMagenta[] = "\x1b[1;35m";
constexpr char kGreen[] = "\x1b[1;32m";
constexpr char kReset[] = "\x1b[0m";

// The written document and its line end, copied once from the writer's buffer.
std::string DocumentText(const JsonStringBuffer& buffer) {
    std::string strText;
    strText.reserve(buffer.GetSize() + 1);
    strText.append(buffer.GetString(), buffer.GetSize());
    strText += '\n';
    return strText;
}

// File names and messages may hold any bytes; JSON text must be UTF-8.
void WriteText(JsonWriter* writer, const std::string& text) {
    const std::string strValid = ValidUtf8(text);
    // The length is passed along, so a zero byte inside the text does not end it early.
    writer->String(strValid.c_str(), static_cast<rapidjson::SizeType>(strValid.size()));
}

// These words appear in the text report and as SARIF levels alike, so they must stay ones that
// SARIF knows. Whatever is not an Error is shown as a warning.
const char* LevelName(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

void WriteTextObject(JsonWriter* writer, const char* key, const std::string& text) {
    writer->Key(key);
    writer->StartObject();
    writer->Key("text");
    WriteText(writer, text);
    writer->EndObject();
}

// The rule's identifier in Pascal case, as SARIF names rules: byte-order-mark, ByteOrderMark.
// A word of one letter joins the one before it (ctrl-z-byte, CtrlzByte): an upper-case letter
// is always followed by a lower-case one or a digit in a Pascal identifier.
std::string RuleName(const std::string& id) {
    std::string strName;
    std::size_t pos = 0;
    while (pos < id.size()) {
        // For the last word find gives npos, and min turns that into the end of the text; pos then
        // becomes size + 1 and the loop ends.
        const std::size_t posEnd = std::min(id.find('-', pos), id.size());
        std::string strWord = id.substr(pos, posEnd - pos);
        // For ctrl-z-byte, "ctrl" becomes "Ctrl", "z" stays small because strName is no longer
        // empty, and "byte" becomes "Byte". An empty word, as between two hyphens, adds nothing,
        // and a word that starts with a digit is kept as it is.
        if (!strWord.empty() && (strWord.size() > 1 || strName.empty()) && strWord[0] >= 'a' &&
            strWord[0] <= 'z') {
            strWord[0] = static_cast<char>(strWord[0] - 'a' + 'A');
        }
        strName += strWord;
        pos = posEnd + 1;
    }
    return strName;
}

// A result points into this array by its ruleIndex, so the order written here has to be the one
// RuleIndex counts in.
void WriteRules(JsonWriter* writer) {
    writer->StartArray();
    for (const Rule& rule : Rules()) {
        writer->StartObject();
        writer->Key("id");
        writer->String(rule.id);
        writer->Key("name");
        WriteText(writer, RuleName(rule.id));
        WriteTextObject(writer, "shortDescription", rule.summary);
        WriteTextObject(writer, "fullDescription", std::string(rule.summary) + " " + rule.help);
        WriteTextObject(writer, "help", rule.help);
        writer->Key("helpUri");
        WriteText(writer, std::string(VELMORA_RULES_URI) + "#" + rule.id);
        writer->Key("defaultConfiguration");
        writer->StartObject();
        writer->Key("level");
        writer->String(LevelName(rule.level));
        writer->EndObject();
        writer->EndObject();
    }
    writer->EndArray();
}

// The length of the UTF-8 sequence at text[at], or 0 when none starts there; *codePoint is
// what it encodes.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, unsigned* codePoint) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // C0 and C1 could only start overlong forms, and F5 and above would pass U+10FFFF, so they are
    // refused along with stray continuation bytes, 80 to BF.
    std::size_t nLength = lead < 0x80                    ? 1
                          : lead >= 0xC2 && lead <= 0xDF ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (nLength == 0 || at + nLength > text.size()) {
        return 0;
    }
    // The shift leaves the lead byte's payload: masks 0x1F, 0x0F and 0x07 for two, three and four
    // bytes. E2 80 AE gives 2, then 2 * 64 + 0 = 0x80, then 0x80 * 64 + 0x2E = 0x202E.
    unsigned value = nLength == 1 ? lead : lead & (0x7F >> nLength);
    for (std::size_t i = 1; i < nLength; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // Indexed by length, this holds the smallest value that needs so many bytes. E0 80 AF decodes
    // to 0x2F, below 0x800, and is refused as overlong. Surrogates are refused too, as UTF-8 does
    // not encode them.
    const unsigned kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[nLength] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    *codePoint = value;
    return nLength;
}

// Characters that move the cursor, change the terminal or reorder what follows them.
bool IsUnsafeCodePoint(unsigned codePoint) {
    // Covers the C0 and C1 controls with DEL, the marks, embeddings, overrides and isolates of
    // bidirectional text, the line and paragraph separators, and the byte order mark. Newline and
    // tab fall below 0x20, so text that should keep them has to be split at them first.
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) || codePoint == 0x061C ||
           codePoint == 0x200E || codePoint == 0x200F ||
           (codePoint >= 0x2028 && codePoint <= 0x202E) ||
           (codePoint >= 0x2066 && codePoint <= 0x2069) || codePoint == 0xFEFF;
}

// Appends text as TerminalSafe shows it to *out, when there is one; returns the columns a
// terminal gives it: one for each character. The bytes shown unchanged go in runs, as a
// report is mostly such bytes.
std::size_t AppendTerminalSafe(std::string_view text, std::string* out) {
    std::size_t nColumns = 0;
    std::size_t runStart = 0;
    std::size_t at = 0;
    // Copies the bytes from runStart up to runEnd. Each escape ends the run before it and starts
    // the next one behind itself.
    auto endRun = [&](std::size_t runEnd) {
        if (out != nullptr) {
            out->append(text.data() + runStart, runEnd - runStart);
        }
    };
    while (at < text.size()) {
        unsigned codePoint = 0;
        const std::size_t nLength = Utf8SequenceAt(text, at, &codePoint);
        if (nLength != 0 && !IsUnsafeCodePoint(codePoint)) {
            nColumns += 1;
            at += nLength;
            continue;
        }
        endRun(at);
        char szEscape[16];
        const int nEscape = nLength == 0 || codePoint < 0x80
                                ? std::snprintf(szEscape, sizeof szEscape, "\\x%02X",
                                                static_cast<unsigned char>(text[at]))
                                : std::snprintf(szEscape, sizeof szEscape, "\\u{%04X}", codePoint);
        if (out != nullptr) {
            out->append(szEscape, static_cast<std::size_t>(nEscape));
        }
        nColumns += static_cast<std::size_t>(nEscape);
        // After a bad byte only that byte is skipped, so decoding picks up at the very next one:
        // in E2 80 41 the first two are escaped one by one and the A is shown.
        at += nLength == 0 ? 1 : nLength;
        runStart = at;
    }
    endRun(at);
    return nColumns;
}

// The excerpt's two lines as FormatExcerpt makes them, appended to *out.
void AppendExcerpt(const SourceExcerpt& excerpt, bool colour, std::string* out) {
    constexpr std::string_view kMore = "...";
    const std::size_t nBefore = excerpt.cutBefore ? kMore.size() : 0;
    out->append(kMore.data(), nBefore);
    AppendTerminalSafe(excerpt.text, out);
    if (excerpt.cutAfter) {
        out->append(kMore.data(), kMore.size());
    }
    *out += '\n';
    // The text before the caret is escaped on its own, as a character it cuts is shown.
    const std::size_t nIndent =
        nBefore +
        AppendTerminalSafe(std::string_view(excerpt.text).substr(0, excerpt.caret), nullptr);
    // The indent counts shown columns, not bytes. With a cut before it, the text a, ESC, b and a
    // caret of 2, it is 3 for the dots, 1 for the a and 4 for \x1B: 8 spaces, which puts the caret
    // under the b. A caret beyond the text is held to its end by substr.
    out->append(nIndent, ' ');
    if (colour) {
        *out += kGreen;
    }
    *out += '^';
    if (colour) {
        *out += kReset;
    }
    *out += '\n';
}

// Only exactly one takes the singular: "0 errors", "1 error", "2 errors".
std::string Count(std::size_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// What a result's fingerprint is made from: its rule, its file and the text of its line
// without the blanks around it, so that it holds while lines come and go above it.
std::string FingerprintSource(const char* rule, const std::string& uri, const Finding& finding) {
    const std::string& strLine = finding.source.text;
    // A line of nothing but blanks has no first character to keep and gives an empty text.
    // Otherwise a last one exists as well, so the length is at least 1.
    const std::size_t first = strLine.find_first_not_of(" \t");
    const std::string strText =
        first == std::string::npos
            ? std::string()
            : strLine.substr(first, strLine.find_last_not_of(" \t") - first + 1);
    // The zero bytes keep the parts from running together: without them "ab" and "c" would give
    // the same text as "a" and "bc". They are added as single characters, since a zero in a C
    // string would end it. Changing this layout changes every fingerprint already stored.
    return std::string(rule) + '\0' + uri + '\0' + strText;
}

// Gives 40 lower-case digits for the 20 bytes, the high half of each byte first: 0xAF becomes
// "af".
std::string HexSha1(const std::string& text) {
    unsigned char digest[20];
    Sha1Digest(text.data(), static_cast<int>(text.size()), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string strHex;
    for (const unsigned char byte : digest) {
        strHex += kHex[byte >> 4];
        strHex += kHex[byte & 0xF];
    }
    return strHex;
}

void WriteArtifactLocation(JsonWriter* writer, const FileFindings& file) {
    writer->Key("artifactLocation");
    writer->StartObject();
    writer->Key("uri");
    WriteText(writer, file.uri);
    // The base named here is looked up in originalUriBaseIds, which FormatFindingsSarif writes
    // only for a run with a baseUri, so a file marked underBase needs a run that has one.
    if (file.underBase) {
        writer->Key("uriBaseId");
        writer->String(kSarifBaseId);
    }
    writer->EndObject();
}

// The caller keeps occurrences across the findings of a file and passes them in report order, as
// the number in the fingerprint depends on that order.
void WriteResult(JsonWriter* writer, const FileFindings& file, const Finding& finding,
                 std::map<std::string, int>* occurrences) {
    writer->StartObject();
    writer->Key("ruleId");
    writer->String(finding.rule);
    writer->Key("ruleIndex");
    writer->Uint64(RuleIndex(finding.rule));
    writer->Key("level");
    writer->String(LevelName(finding.severity));
    WriteTextObject(writer, "message", finding.message);
    writer->Key("locations");
    writer->StartArray();
    writer->StartObject();
    writer->Key("physicalLocation");
    writer->StartObject();
    WriteArtifactLocation(writer, file);
    writer->Key("region");
    writer->StartObject();
    writer->Key("startLine");
    writer->Int(finding.line);
    writer->Key("startColumn");
    writer->Int(finding.column);
    writer->EndObject();
    writer->EndObject();
    writer->EndObject();
    writer->EndArray();
    // Findings of one rule on lines of the same text are told apart by their order.
    const std::string strSource = FingerprintSource(finding.rule, file.uri, finding);
    // A key not seen before starts at 0, and the old count is what is returned: the first finding
    // ends in ":1", the next with the same source in ":2".
    const int nOccurrence = (*occurrences)[strSource]++;
    writer->Key("partialFingerprints");
    writer->StartObject();
    writer->Key("velmoraFindingHash/v1");
    writer->String((HexSha1(strSource) + ":" + std::to_string(nOccurrence + 1)).c_str());
    writer->EndObject();
    writer->EndObject();
}

// Writes an array with a single invocation. One failure is enough to make executionSuccessful
// false, and each is listed as a notification; findings themselves do not count as failures.
void WriteInvocation(JsonWriter* writer, const std::vector<std::string>& failures) {
    writer->StartArray();
    writer->StartObject();
    writer->Key("executionSuccessful");
    writer->Bool(failures.empty());
    if (!failures.empty()) {
        writer->Key("toolExecutionNotifications");
        writer->StartArray();
        for (const std::string& failure : failures) {
            writer->StartObject();
            writer->Key("level");
            writer->String("error");
            WriteTextObject(writer, "message", failure);
            writer->EndObject();
        }
        writer->EndArray();
    }
    writer->EndObject();
    writer->EndArray();
}

}  // namespace

std::string TerminalSafe(const std::string& text) {
    std::string strSafe;
    // Room for text without escapes; each escape is longer than what it replaces, so the string
    // may still grow.
    strSafe.reserve(text.size());
    AppendTerminalSafe(text, &strSafe);
    return strSafe;
}

// Keeps newlines and tabs, which TerminalSafe would escape, by passing only the pieces between
// them through the escaping. Cutting there can't split a valid character, since bytes below 0x80
// do not occur inside a longer UTF-8 sequence.
std::string TerminalSafeDocument(const std::string& text) {
    std::string strSafe;
    strSafe.reserve(text.size());
    const std::string_view view = text;
    std::size_t at = 0;
    // When the text ends in a newline, at equals the size for one more round: the last piece is
    // empty, no break is found and the loop stops.
    while (at <= text.size()) {
        const std::size_t posBreak = text.find_first_of("\n\t", at);
        const std::size_t posEnd = posBreak == std::string::npos ? text.size() : posBreak;
        AppendTerminalSafe(view.substr(at, posEnd - at), &strSafe);
        if (posBreak == std::string::npos) {
            break;
        }
        strSafe += text[posBreak];
        at = posBreak + 1;
    }
    return strSafe;
}

// Output that goes to a file or a pipe keeps its exact bytes, so that JSON and the like reach
// other programs unchanged.
std::string ForStandardOutput(const std::string& text) {
    return StandardOutputIsTerminal() ? TerminalSafeDocument(text) : text;
}

std::string FormatExcerpt(const SourceExcerpt& excerpt, bool colour) {
    std::string strExcerpt;
    AppendExcerpt(excerpt, colour, &strExcerpt);
    return strExcerpt;
}

std::string FormatFindings(const std::string& fileName, const std::vector<Finding>& findings,
                           const TextStyle& style) {
    // Escaped once here and reused for each finding and for the last line.
    const std::string strName = TerminalSafe(fileName);
    // Each finding takes about its message and its line twice (the line, then the caret's);
    // room for that spares the copies of a report that grows by doubling.
    std::size_t nEstimate = strName.size() + 64;
    for (const Finding& finding : findings) {
        // The 64 leaves room for the position, level, rule name and colour codes. It is only an
        // estimate: a short guess costs a reallocation, not a wrong report.
        nEstimate += strName.size() + finding.message.size() + 2 * finding.source.text.size() + 64;
    }
    std::string strReport;
    strReport.reserve(nEstimate);
    // Each piece is appended where it goes: a report of many findings makes no text of its
    // own for any of them.
    auto startPaint = [&style, &strReport](const char* colour) {
        if (style.colour) {
            strReport += colour;
        }
    };
    auto endPaint = [&style, &strReport]() {
        if (style.colour) {
            strReport += kReset;
        }
    };
    std::size_t nErrors = 0;
    std::size_t nWarnings = 0;
    for (const Finding& finding : findings) {
        const bool isError = finding.severity == Severity::Error;
        (isError ? nErrors : nWarnings) += 1;
        startPaint(kBold);
        strReport += strName;
        strReport += ':';
        strReport += std::to_string(finding.line);
        strReport += ':';
        strReport += std::to_string(finding.column);
        strReport += ':';
        endPaint();
        strReport += ' ';
        startPaint(isError ? kRed : kMagenta);
        strReport += LevelName(finding.severity);
        strReport += ':';
        endPaint();
        strReport += ' ';
        startPaint(kBold);
        AppendTerminalSafe(finding.message, &strReport);
        endPaint();
        strReport += " [";
        strReport += finding.rule;
        strReport += "]\n";
        AppendExcerpt(finding.source, style.colour, &strReport);
    }
    // The last line is written even without findings, so each file gets an answer. With nothing
    // left and three hidden it ends in "no findings; 3 findings hidden by --disable/--severity".
    strReport += strName + ": " +
                 (findings.empty() ? std::string("no findings")
                                   : Count(nErrors, "error") + ", " + Count(nWarnings, "warning"));
    if (style.hidden > 0) {
        strReport += "; " + Count(style.hidden, "finding") + " hidden by --disable/--severity";
    }
    strReport += '\n';
    return strReport;
}

// The array is flat: each finding repeats its file's name, and a file without findings leaves no
// trace. No findings at all give an empty array and the line end.
std::string FormatFindingsJson(const std::vector<FileFindings>& files) {
    JsonStringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartArray();
    for (const FileFindings& file : files) {
        for (const Finding& finding : file.findings) {
            writer.StartObject();
            writer.Key("file");
            WriteText(&writer, file.name);
            writer.Key("line");
            writer.Int(finding.line);
            writer.Key("column");
            writer.Int(finding.column);
            writer.Key("severity");
            writer.String(LevelName(finding.severity));
            writer.Key("rule");
            writer.String(finding.rule);
            writer.Key("message");
            WriteText(&writer, finding.message);
            writer.EndObject();
        }
    }
    writer.EndArray();
    return DocumentText(buffer);
}

std::string FormatFindingsJson(const std::string& fileName, const std::vector<Finding>& findings) {
    // The URI stays empty because this format writes only the name.
    return FormatFindingsJson({{fileName, std::string(), false, findings}});
}

// Builds one log with one run, which holds the tool and its rules, the invocation, the base URI if
// there is one, and then the results of all files.
std::string FormatFindingsSarif(const SarifRun& run) {
    JsonStringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("$schema");
    writer.String("https://json.schemastore.org/sarif-2.1.0.json");
    writer.Key("version");
    writer.String("2.1.0");
    writer.Key("runs");
    writer.StartArray();
    writer.StartObject();
    writer.Key("tool");
    writer.StartObject();
    writer.Key("driver");
    writer.StartObject();
    writer.Key("name");
    writer.String("velmora");
    writer.Key("version");
    writer.String(VELMORA_VERSION);
    writer.Key("informationUri");
    writer.String(VELMORA_RULES_URI);
    writer.Key("rules");
    WriteRules(&writer);
    writer.EndObject();
    writer.EndObject();
    writer.Key("invocations");
    WriteInvocation(&writer, run.failures);
    // Left out when empty, so that no base is declared that resolves to nothing.
    if (!run.baseUri.empty()) {
        writer.Key("originalUriBaseIds");
        writer.StartObject();
        writer.Key(kSarifBaseId);
        writer.StartObject();
        writer.Key("uri");
        WriteText(&writer, run.baseUri);
        writer.EndObject();
        writer.EndObject();
    }
    // The checker counts columns in characters, not in UTF-16 units as SARIF would assume.
    writer.Key("columnKind");
    writer.String("unicodeCodePoints");
    writer.Key("results");
    writer.StartArray();
    for (const FileFindings& file : run.files) {
        // A new map for each file is enough, because the file's URI is part of the key: equal
        // lines in files with different URIs have different keys anyway.
        std::map<std::string, int> occurrences;
        for (const Finding& finding : file.findings) {
            WriteResult(&writer, file, finding, &occurrences);
        }
    }
    writer.EndArray();
    writer.EndObject();
    writer.EndArray();
    writer.EndObject();
    return DocumentText(buffer);
}

// The text given serves as both name and URI and is written without percent-encoding, so a path
// has to go through PathUriReference first. There are no failures and no base, so the run counts
// as successful.
std::string FormatFindingsSarif(const std::string& fileUri, const std::vector<Finding>& findings) {
    return FormatFindingsSarif(SarifRun{{{fileUri, fileUri, false, findings}}, {}, std::string()});
}

// Turns both kinds of slash into '/' and percent-encodes each byte outside the URI's unreserved
// characters: "src\my file" becomes "src/my%20file". A drive's colon is encoded as well, so "C:"
// gives "C%3A" and can't be taken for a scheme.
std::string PathUriReference(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string strUri;
    for (const char ch : path) {
        // Where char is signed, a byte from 0x80 up would be negative and index outside kHex; as
        // an unsigned value its halves stay within 0 to 15. The two UTF-8 bytes C3 A9 become
        // "%C3%A9".
        const unsigned char byte = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '/') {
            strUri += '/';
        } else if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                   (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            strUri += ch;
        } else {
            strUri += '%';
            strUri += kHex[byte >> 4];
            strUri += kHex[byte & 0xF];
        }
    }
    return strUri;
}

}  // namespace tool

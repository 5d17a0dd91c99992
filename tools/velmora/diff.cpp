/*
 * Compares what two settings files make the library open and writes the differences as text, JSON
 * or HTML. RunDiff loads both files and builds a Diff, whose two previews are made over one shared
 * set of names so that their cells can be compared by index. Changed product ids and home-for-show
 * values are gathered while the Diff is built; link changes are worked out anew on each
 * ForEachLinkChange and handed to a visitor one at a time. The three writers supply that visitor
 * and end the walk once their output stream has failed. Each returns whether anything changed,
 * which RunDiff turns into the exit status.
 */
#include "diff.h"

#include <algorithm>
#include <set>

#include "check.h"
#include "files.h"
#include "findingsreport.h"
#include "jsondocument.h"
#include "preview.h"
#include "public/jsonallocator.h"
#include "public/settingsformat.h"
#include "rapidjson/writer.h"
#include "webaddress.h"

namespace tool {
namespace {

// These two texts must differ from each other: both outcomes open nothing, so ForEachLinkChange
// tells them apart by text alone. They are also written as beforeOutcome and afterOutcome in the
// JSON, so rewording them changes that output too.
constexpr char kDisabledText[] = "disabled";
constexpr char kNothingOpensText[] = "nothing opens";

// Appends the names of more that names does not hold yet.
void AddMissing(std::vector<std::string>* names, const std::vector<std::string>& more) {
    // The set starts with what names already holds and grows with each insert, so a name that more
    // repeats is appended once. Existing entries keep their places.
    std::set<std::string> seen(names->begin(), names->end());
    for (const std::string& name : more) {
        if (seen.insert(name).second) {
            names->push_back(name);
        }
    }
}

// The union of both files' names, those of before first. A language or custom link that only one
// file mentions still gets its row or column in both previews, and so shows up as a change.
SettingsNames BothNames(const LoadedFile& before, const LoadedFile& after) {
    SettingsNames names = CollectNames(before.report);
    const SettingsNames newNames = CollectNames(after.report);
    AddMissing(&names.languages, newNames.languages);
    AddMissing(&names.customLinks, newNames.customLinks);
    return names;
}

// Both sides must be given the same names and version: the names keep rows and columns aligned,
// and a differing version could show up as a change that neither file made.
Preview PreviewOver(const LoadedFile& file, const SettingsNames& names,
                    const std::string& version) {
    PreviewRequest request;
    request.version = version;
    return BuildPreview(file, request, names);
}

// The text a cell is compared and shown by: its address when it opens something, otherwise one of
// the fixed texts. An address could itself read "disabled", so callers pair this with Opens.
std::string CellText(const PreviewCell& cell) {
    switch (cell.outcome) {
        case PreviewOutcome::Disabled:
            return kDisabledText;
        case PreviewOutcome::NoCustomName:
            return kNothingOpensText;
        case PreviewOutcome::Composed:
        case PreviewOutcome::Override:
            break;
    }
    return cell.address;
}

bool Opens(const PreviewCell& cell) {
    return cell.outcome == PreviewOutcome::Composed || cell.outcome == PreviewOutcome::Override;
}

// A row label and a value that fits on the line after it.
std::string Line(const DiffChange& change, const std::string& what) {
    return TerminalSafe(change.language) + "  " + TerminalSafe(what) + ": " +
           TerminalSafe(change.before) + " -> " + TerminalSafe(change.after) + "\n";
}

using DiffJsonWriter =
    rapidjson::Writer<JsonStreamOutput, rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingAllocator>;

// Without withLink the object holds just language, before and after, as product ids and
// home-for-show values belong to a language and not to a link.
void WriteChange(DiffJsonWriter* writer, const DiffChange& change, bool withLink) {
    // Settings texts may hold any bytes; JSON text must be UTF-8.
    auto writeText = [writer](const std::string& text) {
        const std::string strValid = ValidUtf8(text);
        writer->String(strValid.c_str(), static_cast<rapidjson::SizeType>(strValid.size()));
    };
    writer->StartObject();
    writer->Key("language");
    writeText(change.language);
    if (withLink) {
        writer->Key("link");
        writeText(change.link);
    }
    // Nothing opens is null, so that no address can be mistaken for it.
    for (const bool bAfter : {false, true}) {
        writer->Key(bAfter ? "after" : "before");
        if (bAfter ? change.afterOpens : change.beforeOpens) {
            writeText(bAfter ? change.after : change.before);
        } else {
            writer->Null();
        }
    }
    // The null above does not say why nothing opens, so the outcome goes beside it. A link that
    // was disabled and now opens gets before null, beforeOutcome "disabled" and afterOutcome
    // "opens".
    if (withLink) {
        writer->Key("beforeOutcome");
        writeText(change.beforeOpens ? "opens" : change.before);
        writer->Key("afterOutcome");
        writeText(change.afterOpens ? "opens" : change.after);
    }
    writer->EndObject();
}

void WriteChanges(DiffJsonWriter* writer, const char* key, const std::vector<DiffChange>& changes) {
    writer->Key(key);
    writer->StartArray();
    for (const DiffChange& change : changes) {
        WriteChange(writer, change, false);
    }
    writer->EndArray();
}

// Where two texts start to differ and where they agree again, on whole UTF-8 characters.
struct DifferingPart {
    std::size_t start;
    std::size_t endBefore;  // the differing part of before ends here
    std::size_t endAfter;
};

// Takes the longest common prefix, then the longest common suffix of what is left. For "a/p1/x"
// and "a/p22/x" the prefix is 3 bytes and the suffix 2, giving start 3, endBefore 4 and endAfter
// 5: "1" against "22".
DifferingPart FindDifferingPart(const std::string& before, const std::string& after) {
    auto isContinuation = [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) == 0x80; };
    const std::size_t nShorter = std::min(before.size(), after.size());
    std::size_t nStart = 0;
    while (nStart < nShorter && before[nStart] == after[nStart]) {
        ++nStart;
    }
    // The first differing byte may lie inside a character: C3 A9 and C3 A8 share their lead byte,
    // so the start moves back from 1 to 0. A mark placed between the two bytes would break the
    // character.
    while (nStart > 0 && nStart < before.size() && isContinuation(before[nStart])) {
        --nStart;
    }
    std::size_t nSame = 0;
    // The limit keeps the suffix from running into the prefix. For "aa" and "aaa" the prefix takes
    // both bytes of the shorter text, so no suffix is counted and the part is empty in before and
    // one "a" in after.
    while (nSame < nShorter - nStart &&
           before[before.size() - 1 - nSame] == after[after.size() - 1 - nSame]) {
        ++nSame;
    }
    // A shared suffix that begins with a continuation byte has lost its lead byte to the differing
    // part, as with C3 A9 and C4 A9. Such bytes are given up until the suffix begins on a whole
    // character.
    while (nSame > 0 && isContinuation(before[before.size() - nSame])) {
        --nSame;
    }
    return {nStart, before.size() - nSame, after.size() - nSame};
}

// The text with its part from start to end marked, each piece shown as text.
std::string MarkedHtml(const std::string& text, std::size_t start, std::size_t end) {
    return HtmlText(text.substr(0, start)) + "<mark>" + HtmlText(text.substr(start, end - start)) +
           "</mark>" + HtmlText(text.substr(end));
}

// One side of a link's change: its outcome as the cell's class, and the part of its address
// that differs from the other side's marked.
std::string ValueHtml(const std::string& text, PreviewOutcome outcome, bool opens,
                      const std::string& other, bool otherOpens, bool isBefore) {
    if (!opens) {
        return "<td class=\"" + std::string(OutcomeName(outcome)) + "\">" + HtmlText(text) +
               "</td>";
    }
    std::string strShown = HtmlText(text);
    // Marks make sense only between two addresses; against a side that opens nothing, the address
    // is shown unmarked.
    if (otherOpens) {
        // The earlier text goes first whichever side is being drawn, so that endBefore and
        // endAfter keep their meaning; the end chosen below must be the one that belongs to text.
        const DifferingPart part =
            isBefore ? FindDifferingPart(text, other) : FindDifferingPart(other, text);
        strShown = MarkedHtml(text, part.start, isBefore ? part.endBefore : part.endAfter);
    }
    return AddressCellHtml({outcome, text}, strShown);
}

}  // namespace

// The cells are built from the previews, so the class must declare m_old and m_now ahead of
// m_oldCells and m_nowCells: members are initialised in declaration order, not in the order
// written here.
Diff::Diff(const LoadedFile& before, const LoadedFile& after, const std::string& version)
    : m_old(PreviewOver(before, BothNames(before, after), version)),
      m_now(PreviewOver(after, BothNames(before, after), version)),
      m_oldCells(before, m_old),
      m_nowCells(after, m_now) {
    // A row index taken from m_old is used on m_now as well, which holds because both previews
    // were built over the same names.
    for (std::size_t row = 0; row < m_old.languages.size(); ++row) {
        const PreviewLanguage& language = m_old.languages[row];
        const int iIdOld = language.productId;
        const int iIdNew = m_now.languages[row].productId;
        if (iIdOld != iIdNew) {
            // Both opens flags are true, so the JSON writes these values as strings, an empty one
            // included, and never as null.
            m_productIds.push_back({language.label, std::string(), std::to_string(iIdOld),
                                    std::to_string(iIdNew), true, true});
        }
        const std::string strHomeOld = before.config.GetHomeForShowByLanguage(language.language);
        const std::string strHomeNew = after.config.GetHomeForShowByLanguage(language.language);
        if (strHomeOld != strHomeNew) {
            m_homeForShow.push_back(
                {language.label, std::string(), strHomeOld, strHomeNew, true, true});
        }
    }
}

// The count goes up before visit is called, so the change at which the walk stops is included.
// After an early stop the result is no longer the total, but it is still above zero, which is what
// the writers test.
std::size_t Diff::ForEachLinkChange(const std::function<bool(const DiffChange&)>& visit) const {
    std::size_t nChanges = 0;
    for (std::size_t row = 0; row < m_old.languages.size(); ++row) {
        for (std::size_t column = 0; column < m_old.links.size(); ++column) {
            const PreviewCell cellOld = m_oldCells.At(row, column);
            const PreviewCell cellNew = m_nowCells.At(row, column);
            // Both tests are needed: the flag separates a disabled link from an address that reads
            // "disabled", and the text separates two addresses or two reasons for opening nothing.
            // A link that goes from composed to override with the same address is not a change.
            if (Opens(cellOld) == Opens(cellNew) && CellText(cellOld) == CellText(cellNew)) {
                continue;
            }
            ++nChanges;
            if (!visit({m_old.languages[row].label, m_old.links[column].label, CellText(cellOld),
                        CellText(cellNew), Opens(cellOld), Opens(cellNew), cellOld.outcome,
                        cellNew.outcome})) {
                return nChanges;
            }
        }
    }
    return nChanges;
}

bool WriteDiffText(const Diff& diff, std::ostream& out) {
    const std::size_t nLinks = diff.ForEachLinkChange([&out](const DiffChange& change) {
        out << Line(change, change.link);
        return static_cast<bool>(out);
    });
    for (const DiffChange& change : diff.ProductIds()) {
        out << Line(change, "product id");
    }
    for (const DiffChange& change : diff.HomeForShow()) {
        out << TerminalSafe(change.language) << "  " << settingsformat::kHomeForShow << ": "
            << TerminalSafe(Quote(change.before)) << " -> " << TerminalSafe(Quote(change.after))
            << "\n";
    }
    return nLinks > 0 || !diff.ProductIds().empty() || !diff.HomeForShow().empty();
}

bool WriteDiffJson(const Diff& diff, std::ostream& out) {
    JsonStreamOutput stream(out);
    DiffJsonWriter writer(stream);
    writer.StartObject();
    writer.Key("links");
    writer.StartArray();
    const std::size_t nLinks = diff.ForEachLinkChange([&writer, &out](const DiffChange& change) {
        WriteChange(&writer, change, true);
        return static_cast<bool>(out);
    });
    // Reached after an early stop too, so the calls that open and close arrays and objects stay
    // paired.
    writer.EndArray();
    WriteChanges(&writer, "productIds", diff.ProductIds());
    WriteChanges(&writer, "homeForShow", diff.HomeForShow());
    writer.EndObject();
    out << "\n";
    return nLinks > 0 || !diff.ProductIds().empty() || !diff.HomeForShow().empty();
}

bool WriteDiffHtml(const Diff& diff, const std::string& title, std::ostream& out) {
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        << "<title>" << HtmlText(title)
        << "</title>\n<style>\nbody { font-family: sans-serif; margin: 1.5em; }\n"
           "table { border-collapse: collapse; }\n"
           "th, td { border: 1px solid #999; padding: 0.3em 0.5em; text-align: left; }\n"
           "td { font-family: monospace; word-break: break-all; max-width: 30em; }\n"
           ".composed { background: #e6f4e6; }\n.override { background: #e3ecfb; }\n"
           ".disabled, .no-name { background: #f2f2f2; color: #777; font-style: italic; }\n"
           "mark { background: #ffe08a; }\n"
           ".tag { display: none; }\n</style>\n</head>\n<body>\n<h1>"
        << HtmlText(title) << "</h1>\n";
    // The table starts with the first change; a diff without any says so instead.
    bool bTable = false;
    // Link rows go through ValueHtml for outcome classes and marks. The other rows carry no
    // outcome and show both values whole, with what in the link column.
    auto writeRow = [&out, &bTable](const DiffChange& change, const std::string& what, bool links) {
        if (!bTable) {
            out << "<table>\n<tr><th>Language</th><th>Link</th><th>Before</th><th>After</th>"
                   "</tr>\n";
            bTable = true;
        }
        out << "<tr><th>" << HtmlText(change.language) << "</th><th>"
            << HtmlText(links ? change.link : what) << "</th>"
            << (links ? ValueHtml(change.before, change.beforeOutcome, change.beforeOpens,
                                  change.after, change.afterOpens, true)
                      : "<td>" + HtmlText(change.before) + "</td>")
            << (links ? ValueHtml(change.after, change.afterOutcome, change.afterOpens,
                                  change.before, change.beforeOpens, false)
                      : "<td>" + HtmlText(change.after) + "</td>")
            << "</tr>\n";
    };
    diff.ForEachLinkChange([&](const DiffChange& change) {
        writeRow(change, std::string(), true);
        return static_cast<bool>(out);
    });
    for (const DiffChange& change : diff.ProductIds()) {
        writeRow(change, "product id", false);
    }
    for (const DiffChange& change : diff.HomeForShow()) {
        writeRow(change, settingsformat::kHomeForShow, false);
    }
    out << (bTable ? "</table>\n" : "<p>Nothing that users see changes.</p>\n")
        << "</body>\n</html>\n";
    // Set by the first row of whichever kind, so it answers the same question as the counts in the
    // other two writers.
    return bTable;
}

int RunDiff(const DiffOptions& options, Streams streams) {
    std::string strVersion;
    const int iStatus = ProductVersion(options.version, &strVersion, streams);
    if (iStatus != kExitSuccess) {
        return iStatus;
    }
    LoadedFile files[2];
    const std::string* paths[2] = {&options.oldPath, &options.newPath};
    // OLD is dealt with fully before NEW is read, so an unreadable OLD ends the command with only
    // its own message.
    for (int i = 0; i < 2; ++i) {
        const FileContent content = ReadTextFile(*paths[i]);
        if (!content.ok) {
            streams.err << "velmora: diff: cannot read " << (i == 0 ? "OLD" : "NEW") << ": "
                        << content.error << "\n";
            return kExitFailure;
        }
        files[i] = LoadFile(content.content);
        // Errors in the settings do not stop the comparison; the note goes to err and so stays out
        // of the diff itself.
        if (HasErrors(content.content, files[i])) {
            streams.err << "velmora: note: " << *paths[i]
                        << " has errors (see velmora check); this is what the library does "
                           "with it\n";
        }
    }
    const Diff diff(files[0], files[1], strVersion);
    const std::string strTitle = "Velmora links: " + PathOf(options.oldPath).filename().u8string() +
                                 " -> " + PathOf(options.newPath).filename().u8string();
    bool bChanged = false;
    const int iWritten = EmitWritten(
        options.outputPath,
        [&](std::ostream& out) {
            if (options.format == "json") {
                bChanged = WriteDiffJson(diff, out);
            } else if (options.format == "html") {
                bChanged = WriteDiffHtml(diff, strTitle, out);
            } else {
                // A format other than json or html gives the text report.
                bChanged = WriteDiffText(diff, out);
            }
        },
        streams);
    // Success means written and unchanged. Changes found and a failed write share kExitFailure,
    // and bChanged is read only after EmitWritten has returned, since the callback sets it.
    return iWritten == kExitSuccess && !bChanged ? kExitSuccess : kExitFailure;
}

}  // namespace tool

#include "diff.h"

#include <algorithm>

#include "check.h"
#include "files.h"
#include "jsondocument.h"
#include "preview.h"
#include "public/jsonallocator.h"
#include "public/settingsformat.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "webaddress.h"

namespace tool {
namespace {

constexpr char kDisabledText[] = "disabled";
constexpr char kNothingOpensText[] = "nothing opens";

void AddMissing(std::vector<std::string>* names, const std::vector<std::string>& more) {
    for (const std::string& name : more) {
        if (std::find(names->begin(), names->end(), name) == names->end()) {
            names->push_back(name);
        }
    }
}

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
    return change.language + "  " + what + ": " + change.before + " -> " + change.after + "\n";
}

void WriteChanges(rapidjson::Writer<JsonStringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                    ThrowingAllocator>* writer,
                  const char* key, const std::vector<DiffChange>& changes, bool withLink) {
    // Settings texts may hold any bytes; JSON text must be UTF-8.
    auto writeText = [writer](const std::string& text) {
        const std::string strValid = ValidUtf8(text);
        writer->String(strValid.c_str(), static_cast<rapidjson::SizeType>(strValid.size()));
    };
    writer->Key(key);
    writer->StartArray();
    for (const DiffChange& change : changes) {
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
        if (withLink) {
            writer->Key("beforeOutcome");
            writeText(change.beforeOpens ? "opens" : change.before);
            writer->Key("afterOutcome");
            writeText(change.afterOpens ? "opens" : change.after);
        }
        writer->EndObject();
    }
    writer->EndArray();
}

std::string ValueHtml(const std::string& text, bool opens) {
    if (!opens) {
        return "<td class=\"disabled\">" + EscapeHtml(text) + "</td>";
    }
    return PreviewCellHtml({PreviewOutcome::Override, text});
}

}  // namespace

Diff BuildDiff(const LoadedFile& before, const LoadedFile& after, const std::string& version) {
    SettingsNames names = CollectNames(before.report);
    const SettingsNames newNames = CollectNames(after.report);
    AddMissing(&names.languages, newNames.languages);
    AddMissing(&names.customLinks, newNames.customLinks);
    PreviewRequest request;
    request.version = version;
    const Preview old = BuildPreview(before, request, names);
    const Preview now = BuildPreview(after, request, names);
    Diff diff;
    for (std::size_t row = 0; row < old.languages.size(); ++row) {
        const PreviewLanguage& language = old.languages[row];
        for (std::size_t column = 0; column < old.links.size(); ++column) {
            const PreviewCell& cellOld = old.cells[row][column];
            const PreviewCell& cellNew = now.cells[row][column];
            if (Opens(cellOld) != Opens(cellNew) || CellText(cellOld) != CellText(cellNew)) {
                diff.links.push_back({language.label, old.links[column].label, CellText(cellOld),
                                      CellText(cellNew), Opens(cellOld), Opens(cellNew)});
            }
        }
        const int iIdOld = language.productId;
        const int iIdNew = now.languages[row].productId;
        if (iIdOld != iIdNew) {
            diff.productIds.push_back({language.label, std::string(), std::to_string(iIdOld),
                                       std::to_string(iIdNew), true, true});
        }
        const std::string strHomeOld = before.config.GetHomeForShowByLanguage(language.language);
        const std::string strHomeNew = after.config.GetHomeForShowByLanguage(language.language);
        if (strHomeOld != strHomeNew) {
            diff.homeForShow.push_back(
                {language.label, std::string(), strHomeOld, strHomeNew, true, true});
        }
    }
    return diff;
}

std::string RenderDiffText(const Diff& diff) {
    std::string strText;
    for (const DiffChange& change : diff.links) {
        strText += Line(change, change.link);
    }
    for (const DiffChange& change : diff.productIds) {
        strText += Line(change, "product id");
    }
    for (const DiffChange& change : diff.homeForShow) {
        strText += change.language + "  " + settingsformat::kHomeForShow + ": " +
                   Quote(change.before) + " -> " + Quote(change.after) + "\n";
    }
    return strText;
}

std::string RenderDiffJson(const Diff& diff) {
    JsonStringBuffer buffer;
    rapidjson::Writer<JsonStringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingAllocator>
        writer(buffer);
    writer.StartObject();
    WriteChanges(&writer, "links", diff.links, true);
    WriteChanges(&writer, "productIds", diff.productIds, false);
    WriteChanges(&writer, "homeForShow", diff.homeForShow, false);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

std::string RenderDiffHtml(const Diff& diff, const std::string& title) {
    std::string strHtml = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    strHtml += "<title>" + EscapeHtml(title) +
               "</title>\n<style>\nbody { font-family: sans-serif; margin: 1.5em; }\n"
               "table { border-collapse: collapse; }\n"
               "th, td { border: 1px solid #999; padding: 0.3em 0.5em; text-align: left; }\n"
               "td { font-family: monospace; word-break: break-all; max-width: 30em; }\n"
               ".disabled { background: #f2f2f2; color: #777; font-style: italic; }\n"
               ".tag { display: none; }\n</style>\n</head>\n<body>\n<h1>" +
               EscapeHtml(title) + "</h1>\n";
    if (diff.Empty()) {
        return strHtml + "<p>Nothing that users see changes.</p>\n</body>\n</html>\n";
    }
    strHtml += "<table>\n<tr><th>Language</th><th>Link</th><th>Before</th><th>After</th></tr>\n";
    auto addRows = [&strHtml](const std::vector<DiffChange>& changes, const std::string& what,
                              bool links) {
        for (const DiffChange& change : changes) {
            strHtml += "<tr><th>" + EscapeHtml(change.language) + "</th><th>" +
                       EscapeHtml(links ? change.link : what) + "</th>" +
                       (links ? ValueHtml(change.before, change.beforeOpens)
                              : "<td>" + EscapeHtml(change.before) + "</td>") +
                       (links ? ValueHtml(change.after, change.afterOpens)
                              : "<td>" + EscapeHtml(change.after) + "</td>") +
                       "</tr>\n";
        }
    };
    addRows(diff.links, std::string(), true);
    addRows(diff.productIds, "product id", false);
    addRows(diff.homeForShow, settingsformat::kHomeForShow, false);
    return strHtml + "</table>\n</body>\n</html>\n";
}

int RunDiff(const DiffOptions& options, Streams streams) {
    std::string strVersion;
    const int iStatus = ProductVersion(options.version, &strVersion, streams);
    if (iStatus != kExitSuccess) {
        return iStatus;
    }
    LoadedFile files[2];
    const std::string* paths[2] = {&options.oldPath, &options.newPath};
    for (int i = 0; i < 2; ++i) {
        const FileContent content = ReadTextFile(*paths[i]);
        if (!content.ok) {
            streams.err << "velmora: diff: cannot read " << (i == 0 ? "OLD" : "NEW") << ": "
                        << content.error << "\n";
            return kExitFailure;
        }
        files[i] = LoadFile(content.content);
        if (HasErrors(content.content, files[i])) {
            streams.err << "velmora: note: " << *paths[i]
                        << " has errors (see velmora check); this is what the library does "
                           "with it\n";
        }
    }
    const Diff diff = BuildDiff(files[0], files[1], strVersion);
    std::string strRendered;
    if (options.format == "json") {
        strRendered = RenderDiffJson(diff);
    } else if (options.format == "html") {
        strRendered =
            RenderDiffHtml(diff, "Velmora links: " + PathOf(options.oldPath).filename().u8string() +
                                     " -> " + PathOf(options.newPath).filename().u8string());
    } else {
        strRendered = RenderDiffText(diff);
    }
    if (options.outputPath.empty()) {
        streams.out << strRendered;
        if (!streams.out.flush()) {
            return kExitFailure;
        }
    } else {
        std::string strError;
        if (!WriteOutputFile(options.outputPath, strRendered, &strError)) {
            streams.err << "velmora: " << strError << "\n";
            return kExitFailure;
        }
    }
    return diff.Empty() ? kExitSuccess : kExitFailure;
}

}  // namespace tool

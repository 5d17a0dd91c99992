#include "preview.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "findingsreport.h"
#include "jsondocument.h"
#include "lcidsearch.h"
#include "linknames.h"
#include "public/jsonallocator.h"
#include "public/linkresolver.h"
#include "public/settingsformat.h"
#include "public/textconversion.h"
#include "rapidjson/writer.h"

namespace tool {
namespace {

using QNCommon::tagQNProductLinkType;

namespace format = settingsformat;
using format::kBase;
using format::kInitialLcid;

// Appends name unless seen holds it already: in document order, each once, in time that
// grows with the names, not with their square.
void AddUnique(std::vector<std::string>* names, std::set<std::string>* seen,
               const std::string& name) {
    if (seen->insert(name).second) {
        names->push_back(name);
    }
}

}  // namespace

SettingsNames CollectNames(const LoadReport& report) {
    SettingsNames names;
    const std::vector<std::string>& builtIn = BuiltInLinkKeys();
    const std::set<std::string> builtInKeys(builtIn.begin(), builtIn.end());
    std::set<std::string> languages;
    for (const EntryReport& entry : report.entries) {
        if (entry.section != SettingsSection::Customs && entry.language != kBase) {
            AddUnique(&names.languages, &languages, entry.language);
        }
    }
    std::set<std::string> customLinks;
    for (const EntryReport& entry : report.entries) {
        const bool hasKey =
            entry.outcome == EntryOutcome::Stored || entry.outcome == EntryOutcome::NoValue;
        if ((entry.section == SettingsSection::Customs ||
             entry.section == SettingsSection::Agent) &&
            hasKey && builtInKeys.count(entry.key) == 0) {
            AddUnique(&names.customLinks, &customLinks, entry.key);
        }
    }
    return names;
}

namespace {

// How a host gets this language selected.
std::string SelectionNote(const AgentConfig& config, const std::string& language) {
    const LanguageSelection selection = FindSelection(config, language);
    switch (selection.way) {
        case LanguageSelection::Way::SetLanguage:
            return "SetLanguage(" + FormatLcid(selection.lcid) + ") selects it";
        case LanguageSelection::Way::Initial:
            return "no product id: SetLanguage refuses it, but it is the language until one "
                   "succeeds";
        case LanguageSelection::Way::Refused:
            return "no product id: SetLanguage refuses it";
        case LanguageSelection::Way::NoLcid:
            break;
    }
    return "no LCID has this language name: no host selects it";
}

std::vector<PreviewLanguage> SelectLanguages(const LoadedFile& file, const PreviewRequest& request,
                                             const SettingsNames& names) {
    const AgentConfig& config = file.config;
    std::vector<PreviewLanguage> languages;
    switch (request.languages) {
        case PreviewRequest::Languages::ByLcid: {
            const LinkResolver resolver(config);
            const std::string strAsked = format::LanguageNameOf(request.lcid);
            const bool bSelected = resolver.Selects(strAsked);
            const QNCommon::LinkLcid lcidUsed = bSelected ? request.lcid : kInitialLcid;
            const std::string strLanguage = format::LanguageNameOf(lcidUsed);
            std::string strNote = "SetLanguage(" + FormatLcid(request.lcid) + ") selects it";
            if (!bSelected) {
                strNote = "SetLanguage(" + FormatLcid(request.lcid) + ") fails (" +
                          (strAsked.empty() ? std::string("Windows knows no such LCID")
                                            : Quote(strAsked) + " has no product id") +
                          "): the library stays with LCID " + FormatLcid(kInitialLcid);
            }
            languages.push_back({FormatLcid(lcidUsed) + " " + strLanguage, strLanguage,
                                 resolver.ProductId(strLanguage), strNote});
            break;
        }
        case PreviewRequest::Languages::ByName:
            languages.push_back({request.languageName, request.languageName,
                                 config.GetProductIdByLanguage(request.languageName),
                                 SelectionNote(config, request.languageName)});
            break;
        case PreviewRequest::Languages::All: {
            for (const std::string& language : names.languages) {
                languages.push_back({language, language, config.GetProductIdByLanguage(language),
                                     SelectionNote(config, language)});
            }
            // A language with no settings of its own gets the fallback entries; a name that no
            // section mentions stands for it.
            const std::set<std::string> named(names.languages.begin(), names.languages.end());
            std::string strOther;
            while (named.count(strOther) > 0) {
                strOther += "?";
            }
            const int iOtherId = config.GetProductIdByLanguage(strOther);
            std::string strNote =
                "any language without settings of its own: the " + Quote(kBase) + " entries";
            if (iOtherId == 0) {
                strNote += "; SetLanguage refuses such a language, as it has no product id";
            }
            languages.push_back({"(other languages)", strOther, iOtherId, strNote});
            break;
        }
    }
    return languages;
}

std::vector<PreviewLink> SelectLinks(const PreviewRequest& request, const SettingsNames& names) {
    std::vector<PreviewLink> links;
    if (request.hasLink) {
        const bool isCustom = static_cast<int>(request.kind) >= kBuiltInKindCount;
        const bool hasName = isCustom && request.hasCustomName;
        std::string strLabel = LinkKindName(request.kind);
        if (hasName) {
            strLabel += " " + Quote(request.customName);
        }
        links.push_back(
            {request.kind, hasName, hasName ? request.customName : std::string(), strLabel});
        return links;
    }
    for (int kind = 0; kind < kBuiltInKindCount; ++kind) {
        const auto linkKind = static_cast<tagQNProductLinkType>(kind);
        links.push_back({linkKind, false, std::string(), LinkKindName(linkKind)});
    }
    for (const std::string& name : names.customLinks) {
        links.push_back({QNCommon::LinkCustom, true, name, "LinkCustom " + Quote(name)});
    }
    return links;
}

PreviewCell ComposeCell(const LinkResolver& resolver, const PreviewLanguage& language,
                        const PreviewLink& link, const std::string& version) {
    const LinkAddress address =
        resolver.Resolve(language.language, language.productId, version, link.kind,
                         link.hasName ? link.name.c_str() : nullptr);
    switch (address.outcome) {
        case LinkOutcome::Composed:
            return {PreviewOutcome::Composed, address.address};
        case LinkOutcome::Override:
            return {PreviewOutcome::Override, address.address};
        case LinkOutcome::Disabled:
            return {PreviewOutcome::Disabled, std::string()};
        case LinkOutcome::NoCustomName:
            break;
    }
    return {PreviewOutcome::NoCustomName, std::string()};
}

}  // namespace

std::string OpenerAddress(const std::string& address) {
    return WideToUtf8(Utf8ToWide(address));
}

namespace {

// What the text report and the page say of an address: the opener's, and a note if that is
// not the address as written.
std::string ShownAddress(const std::string& address) {
    const std::string strOpened = OpenerAddress(address);
    return TerminalSafe(strOpened) +
           (strOpened == address ? std::string() : std::string(" ") + kConvertedNote);
}

}  // namespace

std::string FormatLcid(QNCommon::LinkLcid lcid) {
    char szText[16];
    std::snprintf(szText, sizeof szText, "0x%04X", static_cast<unsigned>(lcid));
    return szText;
}

Preview BuildPreview(const LoadedFile& file, const PreviewRequest& request) {
    return BuildPreview(file, request, CollectNames(file.report));
}

Preview BuildPreview(const LoadedFile& file, const PreviewRequest& request,
                     const SettingsNames& names) {
    Preview preview;
    preview.version = request.version;
    preview.languages = SelectLanguages(file, request, names);
    for (PreviewLanguage& language : preview.languages) {
        language.homeForShow = file.config.GetHomeForShowByLanguage(language.language);
    }
    preview.links = SelectLinks(request, names);
    return preview;
}

PreviewCells::PreviewCells(const LoadedFile& file, const Preview& preview)
    : m_preview(preview), m_resolver(file.config) {}

PreviewCell PreviewCells::At(std::size_t row, std::size_t column) const {
    return ComposeCell(m_resolver, m_preview.languages[row], m_preview.links[column],
                       m_preview.version);
}

namespace {

// The name of an outcome in the tool's JSON and its words in the text report.
struct OutcomeWords {
    const char* name;
    std::string text;
};

OutcomeWords WordsOf(PreviewOutcome outcome) {
    switch (outcome) {
        case PreviewOutcome::Composed:
            return {"composed", "composed address"};
        case PreviewOutcome::Override:
            return {"override", "override, opened unchanged"};
        case PreviewOutcome::Disabled:
            return {"disabled", "nothing opens: a " + Quote(format::kDisable) + " override"};
        case PreviewOutcome::NoCustomName:
            return {"no-name", "nothing opens: a custom link without a name"};
    }
    return {"", ""};
}

}  // namespace

const char* OutcomeName(PreviewOutcome outcome) {
    return WordsOf(outcome).name;
}

std::string OutcomeText(PreviewOutcome outcome) {
    return WordsOf(outcome).text;
}

void WritePreviewText(const Preview& preview, const PreviewCells& cells, std::ostream& out) {
    out << "Host product version: "
        << (preview.version.empty() ? std::string("none (composed addresses end with \"") +
                                          format::kAddressVersion + "\")"
                                    : preview.version)
        << "\n";
    std::size_t nLabelWidth = 0;
    for (const PreviewLink& link : preview.links) {
        nLabelWidth = std::max(nLabelWidth, TerminalSafe(link.label).size());
    }
    for (std::size_t row = 0; row < preview.languages.size() && out; ++row) {
        const PreviewLanguage& language = preview.languages[row];
        out << "\n"
            << TerminalSafe(language.label) << ": product id " << std::to_string(language.productId)
            << "; " << TerminalSafe(language.note) << "\n"
            << "  " << format::kHomeForShow << ": " << TerminalSafe(Quote(language.homeForShow))
            << "\n";
        for (std::size_t column = 0; column < preview.links.size(); ++column) {
            const PreviewCell cell = cells.At(row, column);
            std::string strLabel = TerminalSafe(preview.links[column].label);
            strLabel.resize(nLabelWidth, ' ');
            std::string strOutcome = OutcomeName(cell.outcome);
            strOutcome.resize(9, ' ');
            out << "  " << strLabel << "  " << strOutcome << "  "
                << (cell.address.empty() ? OutcomeText(cell.outcome) : ShownAddress(cell.address))
                << "\n";
        }
    }
}

void WritePreviewJson(const Preview& preview, const PreviewCells& cells, std::ostream& out) {
    JsonStreamOutput stream(out);
    rapidjson::Writer<JsonStreamOutput, rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingAllocator>
        writer(stream);
    // Settings texts may hold any bytes; JSON text must be UTF-8.
    auto writeText = [&writer](const std::string& text) {
        const std::string strValid = ValidUtf8(text);
        writer.String(strValid.c_str(), static_cast<rapidjson::SizeType>(strValid.size()));
    };
    writer.StartObject();
    writer.Key("version");
    writeText(preview.version);
    writer.Key("rows");
    writer.StartArray();
    for (std::size_t row = 0; row < preview.languages.size() && out; ++row) {
        const PreviewLanguage& language = preview.languages[row];
        for (std::size_t column = 0; column < preview.links.size(); ++column) {
            const PreviewLink& link = preview.links[column];
            const PreviewCell cell = cells.At(row, column);
            writer.StartObject();
            writer.Key("language");
            writeText(language.label);
            writer.Key("languageName");
            writeText(language.language);
            writer.Key("productId");
            writer.Int(language.productId);
            writer.Key("kind");
            writer.Int(static_cast<int>(link.kind));
            writer.Key("link");
            writeText(LinkKindName(link.kind));
            writer.Key("name");
            if (link.hasName) {
                writeText(link.name);
            } else {
                writer.Null();
            }
            writer.Key("outcome");
            writer.String(OutcomeName(cell.outcome));
            writer.Key(format::kAddress);
            if (cell.outcome == PreviewOutcome::Composed ||
                cell.outcome == PreviewOutcome::Override) {
                writeText(OpenerAddress(cell.address));
            } else {
                writer.Null();
            }
            writer.Key("addressConverted");
            writer.Bool(OpenerAddress(cell.address) != cell.address);
            writer.EndObject();
        }
    }
    writer.EndArray();
    writer.Key("homeForShow");
    writer.StartArray();
    for (const PreviewLanguage& language : preview.languages) {
        writer.StartObject();
        writer.Key("language");
        writeText(language.label);
        writer.Key("languageName");
        writeText(language.language);
        writer.Key("text");
        writeText(language.homeForShow);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    out << "\n";
}

}  // namespace tool

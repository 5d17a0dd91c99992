// What the library would open for each language and link of a settings document.
#ifndef VELMORA_TOOL_PREVIEW_H
#define VELMORA_TOOL_PREVIEW_H

#include <string>
#include <vector>

#include "loadedfile.h"
#include "velmora/ILinkManager.h"

namespace tool {

struct PreviewRequest {
    enum class Languages { All, ByName, ByLcid };
    Languages languages = Languages::All;
    std::string languageName;     // for ByName
    QNCommon::LinkLcid lcid = 0;  // for ByLcid
    bool hasLink = false;         // one kind, else every built-in kind and every custom link
    QNCommon::tagQNProductLinkType kind = QNCommon::LinkInstalled;
    bool hasCustomName = false;  // with kind LinkCustom: the custom link's name
    std::string customName;
    std::string version;  // the host's product version, three numbers, or empty
};

struct PreviewLanguage {
    std::string label;     // what the row stands for
    std::string language;  // the language name the library looks settings up with
    int productId;
    std::string note;  // how a host selects it, or why it cannot
};

struct PreviewLink {
    QNCommon::tagQNProductLinkType kind;
    bool hasName;
    std::string name;
    std::string label;  // "LinkProduct", "LinkCustom Forum"
};

enum class PreviewOutcome {
    Composed,      // composed from domain, product id, parameter and version
    Override,      // an override of the settings, opened unchanged
    Disabled,      // an override that switches the page off: nothing opens
    NoCustomName,  // a custom kind without a name: nothing opens
};

struct PreviewCell {
    PreviewOutcome outcome;
    std::string address;  // what the shell gets; empty when nothing opens
};

struct Preview {
    std::string version;
    std::vector<PreviewLanguage> languages;
    std::vector<PreviewLink> links;
    std::vector<std::vector<PreviewCell>> cells;  // [language][link]
};

// The language names and custom link names the settings mention, in document order.
struct SettingsNames {
    std::vector<std::string> languages;
    std::vector<std::string> customLinks;
};

// From the entries the library's load met: a language that a section names, and a link key
// that a custom link or an override names, whatever became of the entry.
SettingsNames CollectNames(const LoadReport& report);

// Over the settings the library loaded from the file, resolved by its own rules.
Preview BuildPreview(const LoadedFile& file, const PreviewRequest& request);
// The same over the rows and columns that names give, which may include names the file does
// not mention: those get what the library gives any unknown name.
Preview BuildPreview(const LoadedFile& file, const PreviewRequest& request,
                     const SettingsNames& names);

// An LCID as Windows documents them: 0x0407.
std::string FormatLcid(QNCommon::LinkLcid lcid);

// "composed", "override", "disabled", "no-name".
const char* OutcomeName(PreviewOutcome outcome);
// Why nothing opens, or what kind of address opens.
std::string OutcomeText(PreviewOutcome outcome);

std::string RenderPreviewText(const Preview& preview);
std::string RenderPreviewJson(const Preview& preview);
std::string EscapeHtml(const std::string& text);
// One table cell: web addresses as links, nothing else clickable.
std::string PreviewCellHtml(const PreviewCell& cell);
// One self-contained page: the matrix as a table, each web address a link.
std::string RenderPreviewHtml(const Preview& preview, const std::string& title);

}  // namespace tool

#endif  // VELMORA_TOOL_PREVIEW_H

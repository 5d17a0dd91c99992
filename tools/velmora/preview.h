// What the library would open for each language and link of a settings document.
#ifndef VELMORA_TOOL_PREVIEW_H
#define VELMORA_TOOL_PREVIEW_H

#include <ostream>
#include <string>
#include <vector>

#include "loadedfile.h"
#include "public/linkresolver.h"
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
    std::string note;                         // how a host selects it, or why it cannot
    std::string homeForShow = std::string();  // the start page GetHomeForShow copies for it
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

// The rows and columns of a preview; its cells, one for each language and link, are made one
// at a time as they are written (PreviewCells), so that none of them is held.
struct Preview {
    std::string version;
    std::vector<PreviewLanguage> languages;
    std::vector<PreviewLink> links;
};

// The language names and custom link names the settings mention, in document order.
struct SettingsNames {
    std::vector<std::string> languages;
    std::vector<std::string> customLinks;
};

// From the entries the library's load met: a language that a section names, and a link key
// that a custom link or an override names, whatever became of the entry.
SettingsNames CollectNames(const LoadReport& report);

// The rows and columns over the settings the library loaded from the file.
Preview BuildPreview(const LoadedFile& file, const PreviewRequest& request);
// The same over the rows and columns that names give, which may include names the file does
// not mention: those get what the library gives any unknown name.
Preview BuildPreview(const LoadedFile& file, const PreviewRequest& request,
                     const SettingsNames& names);

// The cells of a preview, resolved by the library's own rules when they are asked for. Keeps
// references: the file and the preview must outlive it.
class PreviewCells {
public:
    PreviewCells(const LoadedFile& file, const Preview& preview);
    PreviewCell At(std::size_t row, std::size_t column) const;

private:
    const Preview& m_preview;
    const LinkResolver m_resolver;
};

// The address as the opener receives it: through the library's UTF-8 to UTF-16 conversion,
// which turns bytes that are not UTF-8 into U+FFFD, U+2028 into a line feed, and ends at a NUL.
std::string OpenerAddress(const std::string& address);
// Said after an address that the conversion changed.
constexpr char kConvertedNote[] =
    "(as the opener receives it: the library's UTF-16 conversion changed the address as written)";

// An LCID as Windows documents them: 0x0407.
std::string FormatLcid(QNCommon::LinkLcid lcid);

// "composed", "override", "disabled", "no-name".
const char* OutcomeName(PreviewOutcome outcome);
// Why nothing opens, or what kind of address opens.
std::string OutcomeText(PreviewOutcome outcome);

// The renderings write each row as it is made: memory stays bounded by the rows and columns,
// whatever number of cells they span.
void WritePreviewText(const Preview& preview, const PreviewCells& cells, std::ostream& out);
void WritePreviewJson(const Preview& preview, const PreviewCells& cells, std::ostream& out);
std::string EscapeHtml(const std::string& text);
// Text from a file as a page shows it: its control characters visibly escaped, as on a terminal.
std::string HtmlText(const std::string& text);
// One table cell: web addresses as links, nothing else clickable.
std::string PreviewCellHtml(const PreviewCell& cell);
// The same with the address shown as shownHtml, markup around text that HtmlText made.
std::string AddressCellHtml(const PreviewCell& cell, const std::string& shownHtml);
// One self-contained page: the matrix as a table, each web address a link.
void WritePreviewHtml(const Preview& preview, const PreviewCells& cells, const std::string& title,
                      std::ostream& out);

// RapidJSON's output stream over a standard stream's buffer, byte for byte: a failed write
// shows when the stream is flushed.
class JsonStreamOutput {
public:
    using Ch = char;
    explicit JsonStreamOutput(std::ostream& out) : m_buffer(*out.rdbuf()) {}
    void Put(char ch) { m_buffer.sputc(ch); }
    void Flush() {}

private:
    std::streambuf& m_buffer;
};

}  // namespace tool

#endif  // VELMORA_TOOL_PREVIEW_H

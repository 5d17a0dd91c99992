// The preview as one self-contained page: no scripts, no external resources.
#include "findingsreport.h"
#include "jsondocument.h"
#include "preview.h"
#include "public/settingsformat.h"
#include "webaddress.h"

namespace tool {

// Goes over the text once, character by character, so an ampersand that a replacement brings in is
// not escaped a second time: a<b&c becomes a&lt;b&amp;c. Both kinds of quotation mark are replaced
// too, which lets AddressCellHtml put the result inside a quoted href. Bytes of multi-byte UTF-8
// characters take the default branch and stay as they are.
std::string EscapeHtml(const std::string& text) {
    std::string strEscaped;
    for (const char ch : text) {
        switch (ch) {
            case '&':
                strEscaped += "&amp;";
                break;
            case '<':
                strEscaped += "&lt;";
                break;
            case '>':
                strEscaped += "&gt;";
                break;
            case '"':
                strEscaped += "&quot;";
                break;
            case '\'':
                strEscaped += "&#39;";
                break;
            default:
                strEscaped += ch;
        }
    }
    return strEscaped;
}

// The order matters: TerminalSafe works on the raw text, and EscapeHtml comes last, so whatever
// TerminalSafe writes in place of a control character is escaped for the page as well.
std::string HtmlText(const std::string& text) {
    return EscapeHtml(TerminalSafe(text));
}

std::string PreviewCellHtml(const PreviewCell& cell) {
    const std::string strOpened = OpenerAddress(cell.address);
    // The cell goes along with its address as written, from which the link target is taken; only
    // the visible text shows the converted form, with the note when the two differ.
    return AddressCellHtml(
        cell, HtmlText(strOpened) +
                  (strOpened == cell.address ? std::string() : " " + HtmlText(kConvertedNote)));
}

// Inserts shownHtml as it stands, so the caller must have escaped it already. It is ignored for
// the two outcomes that open nothing, whose cells hold the outcome's text instead.
std::string AddressCellHtml(const PreviewCell& cell, const std::string& shownHtml) {
    const std::string strClass = OutcomeName(cell.outcome);
    if (cell.outcome == PreviewOutcome::Disabled || cell.outcome == PreviewOutcome::NoCustomName) {
        return "<td class=\"" + strClass + "\">" + HtmlText(OutcomeText(cell.outcome)) + "</td>";
    }
    const std::string strTag = cell.outcome == PreviewOutcome::Override ? "override" : "composed";
    std::string strAddress = shownHtml;
    // Only web addresses become links: a click on the page must not run or open anything else.
    // One with a character the page shows escaped would lead elsewhere than it reads.
    if (IsWebAddress(cell.address) && TerminalSafe(cell.address) == cell.address) {
        strAddress = "<a href=\"" + EscapeHtml(cell.address) + "\">" + strAddress + "</a>";
    } else {
        strAddress += " <em>(not a web address)</em>";
    }
    return "<td class=\"" + strClass + "\"><span class=\"tag\">" + strTag + "</span> " +
           strAddress + "</td>";
}

namespace {

// The class selectors repeat the words OutcomeName returns, because AddressCellHtml uses those
// words as class names: a word changed in one place only would leave its cells without their
// colour. Breaking anywhere within a word lets a long address without blanks wrap inside its
// column.
constexpr char kStyle[] = R"(body { font-family: sans-serif; margin: 1.5em; }
table { border-collapse: collapse; }
th, td { border: 1px solid #999; padding: 0.3em 0.5em; vertical-align: top; text-align: left; }
td { font-family: monospace; word-break: break-all; max-width: 22em; }
th small { font-weight: normal; color: #555; }
.composed { background: #e6f4e6; }
.override { background: #e3ecfb; }
.disabled, .no-name { background: #f2f2f2; color: #777; font-style: italic; }
.tag { font-family: sans-serif; font-size: 75%; color: #555; }
.legend span { padding: 0.1em 0.5em; margin-right: 0.5em; border: 1px solid #999; })";

}  // namespace

void WritePreviewHtml(const Preview& preview, const PreviewCells& cells, const std::string& title,
                      std::ostream& out) {
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out << "<title>" << HtmlText(title) << "</title>\n<style>\n" << kStyle << "\n</style>\n";
    out << "</head>\n<body>\n<h1>" << HtmlText(title) << "</h1>\n";
    out << "<p>Host product version: "
        << EscapeHtml(preview.version.empty() ? std::string("none (composed addresses end with ") +
                                                    settingsformat::kAddressVersion + ")"
                                              : preview.version)
        << "</p>\n";
    out << "<p class=\"legend\"><span class=\"composed\">composed address</span><span "
           "class=\"override\">override, opened unchanged</span><span class=\"disabled\">nothing "
           "opens</span></p>\n";
    out << "<table>\n<tr><th>Language</th>";
    for (const PreviewLink& link : preview.links) {
        out << "<th>" << HtmlText(link.label) << "</th>";
    }
    out << "</tr>\n";
    // Testing the stream before each row ends the loop after a failed write, so no further cells
    // are resolved for output that goes nowhere. The caller learns of the failure from the
    // stream's state.
    for (std::size_t row = 0; row < preview.languages.size() && out; ++row) {
        const PreviewLanguage& language = preview.languages[row];
        out << "<tr><th>" << HtmlText(language.label) << "<br><small>product id "
            << std::to_string(language.productId) << "; " << HtmlText(language.note) << "<br>"
            << settingsformat::kHomeForShow << ": " << HtmlText(Quote(language.homeForShow))
            << "</small></th>";
        // Row and column are positions in this preview's own vectors, in the order the headings
        // were written, so cells must have been made over the same preview.
        for (std::size_t column = 0; column < preview.links.size(); ++column) {
            out << PreviewCellHtml(cells.At(row, column));
        }
        out << "</tr>\n";
    }
    out << "</table>\n</body>\n</html>\n";
}

}  // namespace tool

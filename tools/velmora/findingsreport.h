// The checker's findings as reports: text lines for people, a JSON array, or a SARIF 2.1.0 log
// for CI services and editors.
#ifndef VELMORA_TOOL_FINDINGSREPORT_H
#define VELMORA_TOOL_FINDINGSREPORT_H

#include <cstddef>
#include <string>
#include <vector>

#include "check.h"

namespace tool {

struct TextStyle {
    bool colour = false;     // ANSI colours, as on a terminal
    std::size_t hidden = 0;  // findings that --disable and --severity left out
};

// Per finding, "FILE:LINE:COLUMN: error|warning: message [rule]", its source line and a caret
// under its column; then a summary line.
std::string FormatFindings(const std::string& fileName, const std::vector<Finding>& findings,
                           const TextStyle& style = TextStyle());

// The source line of a finding as a terminal may show it, and a line with a caret under the
// finding: every control character, and every character that would reorder the text, escaped.
std::string FormatExcerpt(const SourceExcerpt& excerpt, bool colour = false);

// Text from a file as a terminal may show it: control characters, C1 controls, bidirectional
// controls, line and paragraph separators and the byte-order mark as \xNN or \u{NNNN}, and
// bytes that are not UTF-8 as \xNN.
std::string TerminalSafe(const std::string& text);

// A whole text as TerminalSafe shows it, its line feeds and tabs kept: a document shown on a
// terminal, line by line.
std::string TerminalSafeDocument(const std::string& text);

// The text as written to standard output: escaped as TerminalSafeDocument does when that is a
// terminal, else as it is (a pipe or a file gets the bytes).
std::string ForStandardOutput(const std::string& text);

struct FileFindings {
    std::string name;               // as the user named the file
    std::string uri;                // its URI reference, relative to the base when there is one
    bool underBase = false;         // uri is relative to the run's base
    std::vector<Finding> findings;  // as reported
};

// One object per finding: file, line, column, severity, rule, message.
std::string FormatFindingsJson(const std::vector<FileFindings>& files);
std::string FormatFindingsJson(const std::string& fileName, const std::vector<Finding>& findings);

struct SarifRun {
    std::vector<FileFindings> files;
    std::vector<std::string> failures;  // one message for each file that could not be read
    std::string baseUri;                // an absolute URI ending in '/', or empty for no base
};

// A log of one run whose driver lists every rule; each result carries a fingerprint that
// stays the same while its rule, its file and the text it stands on do.
std::string FormatFindingsSarif(const SarifRun& run);
// The log of a run over one file, whose URI reference is fileUri.
std::string FormatFindingsSarif(const std::string& fileUri, const std::vector<Finding>& findings);

// The identifier of a base URI in SARIF logs: the root of the checked repository.
constexpr char kSarifBaseId[] = "SRCROOT";

// A path as a URI reference: '\' becomes '/', and every byte other than unreserved characters
// and '/' is percent-encoded.
std::string PathUriReference(const std::string& path);

}  // namespace tool

#endif  // VELMORA_TOOL_FINDINGSREPORT_H

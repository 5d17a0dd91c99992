// The checker's findings as reports: text lines for people, a JSON array, or a SARIF 2.1.0 log
// for CI services and editors.
#ifndef VELMORA_TOOL_FINDINGSREPORT_H
#define VELMORA_TOOL_FINDINGSREPORT_H

#include <string>
#include <vector>

#include "check.h"

namespace tool {

// "FILE:LINE:COLUMN: error|warning: message" lines and a summary line.
std::string FormatFindings(const std::string& fileName, const std::vector<Finding>& findings);

// One object per finding: file, line, column, severity, rule, message.
std::string FormatFindingsJson(const std::string& fileName, const std::vector<Finding>& findings);

// A log of one run whose driver lists every rule; fileUri is a URI reference to the file.
std::string FormatFindingsSarif(const std::string& fileUri, const std::vector<Finding>& findings);

// A path as a URI reference: '\' becomes '/', and every byte other than unreserved characters
// and '/' is percent-encoded.
std::string PathUriReference(const std::string& path);

}  // namespace tool

#endif  // VELMORA_TOOL_FINDINGSREPORT_H

// The tool's checker on any file: findings in the order of their positions, each at a real
// line and column, three report lines each; it tells the kind of the file as preview does, and
// whether it has errors as preview's note does; a file it passes without errors is one the
// library loads with a web domain; and its index of lookalike names answers as comparing with
// every name does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "findingsreport.h"
#include "fuzz/fuzzsupport.h"
#include "loadedfile.h"
#include "textmatch.h"
#include "webaddress.h"

namespace {

using fuzzsupport::Require;

void RequireInOrder(const std::vector<tool::Finding>& findings) {
    Require(std::all_of(findings.begin(), findings.end(), [](const tool::Finding& finding) {
        return finding.line >= 1 && finding.column >= 1 && !finding.message.empty();
    }));
    Require(std::is_sorted(findings.begin(), findings.end(),
                           [](const tool::Finding& a, const tool::Finding& b) {
                               return a.line != b.line ? a.line < b.line : a.column < b.column;
                           }));
}

// The index of lookalike names answers as comparing a text with every name does, over names
// and texts from the input's first lines.
void RequireIndexAnswersAsEveryName(const std::string& content) {
    constexpr std::size_t kMostLines = 64;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= content.size() && lines.size() < kMostLines;) {
        const std::size_t end = std::min(content.find('\n', at), content.size());
        lines.push_back(content.substr(at, end - at));
        at = end + 1;
    }
    tool::LookalikeIndex index;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        index.Add(lines[i]);
        names.push_back(lines[i]);
    }
    for (const std::string& text : lines) {
        Require(index.Find(text) == tool::FindLookalike(text, names));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::SilenceAssertions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string strContent(reinterpret_cast<const char*>(data), size);
    const tool::CheckResult result = tool::CheckFile(strContent);
    RequireInOrder(result.findings);

    const std::string strReport = tool::FormatFindings("QNConfig.json", result.findings);
    // Three lines a finding (the finding, its source line, the caret), then the summary: no
    // text from the file can add a line.
    Require(static_cast<std::size_t>(std::count(strReport.begin(), strReport.end(), '\n')) ==
            3 * result.findings.size() + 1);
    Require(strReport.back() == '\n');

    // check and preview tell the kind of every file alike.
    const tool::LoadedFile source = tool::LoadFile(strContent);
    Require(source.kind == result.kind);
    // preview's and diff's note, which stops at the first error, answers as the whole check.
    Require(tool::HasErrors(strContent, source) == tool::HasErrors(result.findings));
    // Without errors the domain opens as a page: a web address, or a "www." one, which
    // Windows opens as http:// (a warning, since the Linux opener does not).
    if (!tool::HasErrors(result.findings)) {
        const std::string strDomain = tool::AsciiLower(source.config.GetDomain());
        Require(tool::IsWebAddress(strDomain) || strDomain.compare(0, 4, "www.") == 0);
    }
    RequireIndexAnswersAsEveryName(strContent);
    return 0;
}

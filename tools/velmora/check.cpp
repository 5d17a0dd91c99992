// The checker's entry: which document a file is, which of the library's readings each part is
// checked against, and how the findings of the settings inside a payload join the file's.
#include "check.h"

#include <algorithm>
#include <iterator>

#include "check_findings.h"
#include "check_units.h"

namespace tool {
namespace {

// settings is checked against config, the library's reading of it; read is the library's load
// of settings as they are, whose parse error a byte-order mark is reported with.
std::vector<Finding> CheckSettingsLoaded(const std::string& settings, const LoadReport& read,
                                         const AgentConfig& config, CheckDepth depth) {
    const TextPositions positions(settings);
    CheckFindings findings(depth);
    const std::string strMarkError =
        StartsWithByteOrderMark(settings) ? read.parseError.message : std::string();
    CheckSettingsDocument(settings, positions, config, strMarkError, &findings);
    return findings.Locate(settings, positions);
}

// config is the library's reading of settings. Behind a byte-order mark it reads nothing, so
// the rest is checked against its reading of the text without the mark: findings about an
// empty reading would contradict the file.
std::vector<Finding> CheckSettingsBehindMark(const std::string& settings, const LoadReport& read,
                                             const AgentConfig& config, CheckDepth depth) {
    if (!StartsWithByteOrderMark(settings)) {
        return CheckSettingsLoaded(settings, read, config, depth);
    }
    const Reading unmarked = LoadSettingsText(settings.substr(kByteOrderMarkSize));
    return CheckSettingsLoaded(settings, read, unmarked.config, depth);
}

// view is the outer document as the library's reader sees it, root its tree. The findings of
// the settings inside the payload stand at the payload, each telling its place in them.
std::vector<Finding> CheckConfigFileLoaded(const std::string& content, const std::string& view,
                                           const JsonNode& root, const LoadedFile& file,
                                           CheckDepth depth) {
    const LoadReport& report = file.unmarked ? file.unmarked->report : file.report;
    const AgentConfig& config = file.unmarked ? file.unmarked->config : file.config;
    const TextPositions positions(view);
    CheckFindings outer(depth);
    const JsonNode* payload =
        CheckConfigFile(content, view, positions, root, file.report, report, &outer);
    std::vector<Finding> inner;
    if (payload != nullptr && !outer.Decided()) {
        inner = CheckSettingsBehindMark(report.settings, report, config, depth);
    }
    // The view ends where the library stops reading (at a Ctrl-Z); the lines shown are the
    // file's own.
    const bool bViewIsPrefix = content.compare(0, view.size(), view) == 0;
    std::vector<Finding> findings = outer.Locate(bViewIsPrefix ? content : view, positions);
    if (inner.empty()) {
        return findings;
    }
    // inner holds findings only when the payload was found.
    // NOLINTNEXTLINE(clang-analyzer-core.NullDereference)
    const TextPosition at = positions.Of(payload->offset);
    // The file's findings are in the order of their positions, and those of the settings all
    // stand at the payload: they go after the file's findings up to there, in their order.
    const auto after = std::find_if(findings.begin(), findings.end(), [&at](const Finding& f) {
        return f.line != at.line ? f.line > at.line : f.column > at.column;
    });
    std::vector<Finding> merged;
    merged.reserve(findings.size() + inner.size());
    std::move(findings.begin(), after, std::back_inserter(merged));
    for (Finding& finding : inner) {
        merged.push_back(AtPayload(std::move(finding), at));
    }
    std::move(after, findings.end(), std::back_inserter(merged));
    return merged;
}

}  // namespace

Finding AtPayload(Finding finding, TextPosition at) {
    finding.source.inPayload = true;
    const std::string strAt = "in the settings at " + std::to_string(finding.line) + ":" +
                              std::to_string(finding.column) + ": ";
    if (finding.fix) {
        finding.fix->description = strAt + finding.fix->description;
    }
    return {at.line,
            at.column,
            finding.severity,
            finding.rule,
            strAt + finding.message,
            std::move(finding.source),
            std::move(finding.fix)};
}

SourceExcerpt ExcerptAt(const std::string& text, std::size_t offset) {
    // Bytes shown on either side of the finding at most: a minified line, or a payload's
    // Base64, would otherwise fill the screen.
    constexpr std::size_t kWindow = 120;
    auto isContinuation = [&text](std::size_t at) {
        return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
    };
    offset = std::min(offset, text.size());
    std::size_t start = offset;
    while (start > 0 && offset - start < kWindow && text[start - 1] != '\n') {
        --start;
    }
    SourceExcerpt excerpt;
    excerpt.cutBefore = start > 0 && text[start - 1] != '\n';
    while (excerpt.cutBefore && start < offset && isContinuation(start)) {
        ++start;
    }
    std::size_t end = offset;
    while (end < text.size() && end - offset < kWindow && text[end] != '\n') {
        ++end;
    }
    excerpt.cutAfter = end < text.size() && text[end] != '\n';
    while (excerpt.cutAfter && end > offset && isContinuation(end)) {
        --end;
    }
    if (!excerpt.cutAfter && end > start && text[end - 1] == '\r') {
        --end;  // a CR LF line end is no part of the line
    }
    excerpt.text = text.substr(start, end - start);
    excerpt.caret = std::min(offset, end) - start;
    return excerpt;
}

std::vector<Finding> CheckSettings(const std::string& settings) {
    const Reading read = LoadSettingsText(settings);
    return CheckSettingsBehindMark(settings, read.report, read.config, CheckDepth::Everything);
}

CheckResult CheckFile(const std::string& content) {
    return CheckLoaded(content, LoadFile(content));
}

CheckResult CheckLoaded(const std::string& content, const LoadedFile& file, CheckDepth depth) {
    if (file.kind == DocumentKind::ConfigFile) {
        // Behind a byte-order mark the library reads nothing; what it would read without the
        // mark is told too, at the positions of the file's own bytes.
        const std::size_t start = file.unmarked ? kByteOrderMarkSize : 0;
        const std::string& outerText =
            file.unmarked ? file.unmarked->report.outerText : file.report.outerText;
        const std::string strView = content.substr(0, start) + outerText;
        const JsonParseResult parsed = ParseJson(strView, start);
        if (parsed.ok) {
            return {DocumentKind::ConfigFile,
                    CheckConfigFileLoaded(content, strView, parsed.root, file, depth)};
        }
    }
    // A plain settings document is encrypted as it stands, so its bytes are checked unchanged.
    return {DocumentKind::Settings,
            CheckSettingsLoaded(content, file.report,
                                file.unmarked ? file.unmarked->config : file.config, depth)};
}

bool HasErrors(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& finding) { return finding.severity == Severity::Error; });
}

bool HasErrors(const std::string& content, const LoadedFile& file) {
    return HasErrors(CheckLoaded(content, file, CheckDepth::FirstError).findings);
}

}  // namespace tool

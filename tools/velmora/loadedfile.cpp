#include "loadedfile.h"

#include <algorithm>
#include <utility>

#include "public/settingsformat.h"
#include "textmatch.h"

namespace tool {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool NamesPayload(const std::string& name) {
    return name == settingsformat::kPayload || LooksLike(name, settingsformat::kPayload);
}

// A file the library reads a payload from, or one whose author meant it as a configuration
// file.
bool IsMeantAsConfigFile(const LoadReport& report) {
    return report.HasPayload() ||
           (report.stop == LoadStop::NoPayload &&
            std::any_of(report.outerMembers.begin(), report.outerMembers.end(), NamesPayload));
}

// The load of what follows a byte-order mark; empty without one.
std::optional<Reading> LoadBehindMark(const std::string& content,
                                      Reading (*load)(const std::string&)) {
    if (!StartsWithByteOrderMark(content)) {
        return std::nullopt;
    }
    return load(content.substr(kByteOrderMarkSize));
}

}  // namespace

bool StartsWithByteOrderMark(const std::string& text) {
    return text.compare(0, kByteOrderMarkSize, kByteOrderMark) == 0;
}

Reading LoadConfigText(const std::string& content) {
    Reading read{AgentConfig::Empty(), LoadReport()};
    read.report = read.config.LoadConfigContent(content);
    return read;
}

Reading LoadSettingsText(const std::string& text) {
    Reading read{AgentConfig::Empty(), LoadReport()};
    read.report = read.config.LoadSettings(text);
    return read;
}

LoadedFile LoadFile(const std::string& content) {
    Reading read = LoadConfigText(content);
    std::optional<Reading> unmarked = LoadBehindMark(content, LoadConfigText);
    DocumentKind kind = DocumentKind::ConfigFile;
    if (!IsMeantAsConfigFile(unmarked ? unmarked->report : read.report)) {
        kind = DocumentKind::Settings;
        read = LoadSettingsText(content);
        unmarked = LoadBehindMark(content, LoadSettingsText);
    }
    return {kind, std::move(read.config), std::move(read.report), std::move(unmarked)};
}

}  // namespace tool

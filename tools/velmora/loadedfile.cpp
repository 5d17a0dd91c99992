#include "loadedfile.h"

#include <algorithm>

#include "jsondocument.h"
#include "public/settingsformat.h"
#include "textmatch.h"

namespace tool {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool NamesPayload(const std::string& name) {
    return name == settingsformat::kPayload || LooksLike(name, settingsformat::kPayload);
}

// A file the library reads no payload from, that its author meant as a configuration file.
bool IsMeantAsConfigFile(const LoadReport& report) {
    if (report.stop == LoadStop::NoPayload) {
        return std::any_of(report.outerMembers.begin(), report.outerMembers.end(), NamesPayload);
    }
    // A byte-order mark is where the library's parse stops; what follows it tells.
    if (report.stop == LoadStop::OuterSyntax && StartsWithByteOrderMark(report.outerText)) {
        const JsonParseResult parsed = ParseJson(report.outerText, kByteOrderMarkSize);
        return parsed.ok && parsed.root.IsObject() &&
               std::any_of(parsed.root.members.begin(), parsed.root.members.end(),
                           [](const JsonMember& member) { return NamesPayload(member.name); });
    }
    return false;
}

}  // namespace

bool StartsWithByteOrderMark(const std::string& text) {
    return text.compare(0, kByteOrderMarkSize, kByteOrderMark) == 0;
}

LoadedFile LoadFile(const std::string& content) {
    LoadedFile file{DocumentKind::ConfigFile, AgentConfig::Empty(), LoadReport()};
    file.report = file.config.ReadConfigContentWithReport(content);
    if (file.report.HasPayload() || IsMeantAsConfigFile(file.report)) {
        return file;
    }
    file.kind = DocumentKind::Settings;
    file.config = AgentConfig::Empty();
    file.report = file.config.ReadSettingsWithReport(content);
    return file;
}

}  // namespace tool

// What changes for users when one settings file replaces another: every language and link
// whose address changes, and the product ids and start pages that change.
#ifndef VELMORA_TOOL_DIFF_H
#define VELMORA_TOOL_DIFF_H

#include <string>
#include <vector>

#include "commands.h"
#include "loadedfile.h"

namespace tool {

struct DiffChange {
    std::string language;  // the row label, as preview shows it
    std::string link;      // the link label; empty for the product id and the start page
    std::string before;    // what users got: an address, "disabled" or "nothing opens"
    std::string after;
    bool beforeOpens;  // whether before is an address
    bool afterOpens;
};

struct Diff {
    std::vector<DiffChange> links;
    std::vector<DiffChange> productIds;
    std::vector<DiffChange> homeForShow;
    bool Empty() const { return links.empty() && productIds.empty() && homeForShow.empty(); }
};

// Both files over the same rows: the languages and custom links either of them mentions.
Diff BuildDiff(const LoadedFile& before, const LoadedFile& after, const std::string& version);

std::string RenderDiffText(const Diff& diff);
std::string RenderDiffJson(const Diff& diff);
std::string RenderDiffHtml(const Diff& diff, const std::string& title);

struct DiffOptions {
    std::string oldPath;
    std::string newPath;
    PreviewOptions version;  // only its hostPath and version count
    std::string format = "text";
    std::string outputPath;
};

// 0 when nothing users see changes, 1 when something does or a file cannot be used.
int RunDiff(const DiffOptions& options, Streams streams);

}  // namespace tool

#endif  // VELMORA_TOOL_DIFF_H

// What changes for users when one settings file replaces another: every language and link
// whose address changes, and the product ids and start pages that change.
#ifndef VELMORA_TOOL_DIFF_H
#define VELMORA_TOOL_DIFF_H

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "loadedfile.h"
#include "preview.h"

namespace tool {

struct DiffChange {
    std::string language;  // the row label, as preview shows it
    std::string link;      // the link label; empty for the product id and the start page
    std::string before;    // what users got: an address, "disabled" or "nothing opens"
    std::string after;
    bool beforeOpens;  // whether before is an address
    bool afterOpens;
    // Of a link: what the library does with it before and after.
    PreviewOutcome beforeOutcome = PreviewOutcome::Composed;
    PreviewOutcome afterOutcome = PreviewOutcome::Composed;
};

// What users see change when one file replaces the other, over the same rows: the languages
// and custom links either of them mentions. The changes of product ids and start pages, one
// per language at most, are held; the changes of links, one per language and link at most, are
// made one at a time as they are written, so that none of them is held.
class Diff {
public:
    // Keeps references: both files must outlive it.
    Diff(const LoadedFile& before, const LoadedFile& after, const std::string& version);
    Diff(const Diff&) = delete;
    Diff& operator=(const Diff&) = delete;

    const std::vector<DiffChange>& ProductIds() const { return m_productIds; }
    const std::vector<DiffChange>& HomeForShow() const { return m_homeForShow; }
    // Calls visit with each link whose outcome changes, by language then link, for as long as
    // visit returns true; how many it was called with.
    std::size_t ForEachLinkChange(const std::function<bool(const DiffChange&)>& visit) const;

private:
    Preview m_old;
    Preview m_now;
    PreviewCells m_oldCells;
    PreviewCells m_nowCells;
    std::vector<DiffChange> m_productIds;
    std::vector<DiffChange> m_homeForShow;
};

// Each writes the diff as it is made and tells whether anything users see changes.
bool WriteDiffText(const Diff& diff, std::ostream& out);
bool WriteDiffJson(const Diff& diff, std::ostream& out);
bool WriteDiffHtml(const Diff& diff, const std::string& title, std::ostream& out);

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

// The pages of preview and diff as a real browser builds them: headless Chromium loads each
// page made from hostile settings, and the DOM it dumps is the oracle. No script ran, every
// link is a web address, and every hostile value is shown as text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "shelltool.h"
#include "support/tempdir.h"

namespace {

using tooltest::ReadAll;
using tooltest::ShellQuote;

// Values that would run, navigate or reorder if a page took them for markup or links. The
// settings are JSON: an ESC and U+2028 are written as escapes, the bytes 0xFF 0xFE raw.
const std::string kHostileSettings =
    "{\n"
    "  \"Domain\": \"https://www.shop.acme.test\",\n"
    "  \"ProdutctIds\": { \"English\": 502,\n"
    "    \"\\\"><script>document.title='pwned'</script>\": 503 },\n"
    "  \"HomeForShow\": { \"Base\": \"<svg onload=\\\"document.title='svg'\\\">\" },\n"
    "  \"Customs\": [ { \"key\": \"<img src=x onerror=\\\"document.title='img'\\\">\\u2028\","
    " \"Parameter\": \"a=1\" },\n"
    "               { \"key\": \"Raw\xff\xfe\", \"Parameter\": \"a=2\" } ],\n"
    "  \"Agent\": { \"Base\": [\n"
    "    { \"key\": \"Buy\", \"address\": \"javascript:document.title='js'\" },\n"
    "    { \"key\": \"Home\", \"address\": "
    "\"data:text/html,<script>document.title='data'</script>\" },\n"
    "    { \"key\": \"Product\", \"address\": \"https://x.test/\\u2028<b>bold</b>\" },\n"
    "    { \"key\": \"Updated\", \"address\": \"https://x.test/\xff\xfe/\" },\n"
    "    { \"key\": \"Registered\", \"address\": \"https://x.test/\\u001b[31mred\" } ] }\n"
    "}\n";

const std::string kPlainSettings =
    "{\"Domain\": \"https://www.shop.acme.test\", \"ProdutctIds\": {\"English\": 502},"
    " \"HomeForShow\": {\"Base\": \"https://www.shop.acme.test/start\"}}\n";

// Chromium from the search path; empty where it is not installed.
std::string FindChromium() {
    const char* szPath = std::getenv("PATH");
    std::string strPath = szPath != nullptr ? szPath : "/usr/bin:/bin";
    std::size_t nStart = 0;
    while (nStart <= strPath.size()) {
        const std::size_t nEnd = std::min(strPath.find(':', nStart), strPath.size());
        const std::string strCandidate = strPath.substr(nStart, nEnd - nStart) + "/chromium";
        if (access(strCandidate.c_str(), X_OK) == 0) {
            return strCandidate;
        }
        nStart = nEnd + 1;
    }
    return std::string();
}

// Every value of an attribute as the DOM dump writes it.
std::vector<std::string> AttributeValues(const std::string& dom, const std::string& name) {
    std::vector<std::string> values;
    const std::string strStart = " " + name + "=\"";
    for (std::size_t at = dom.find(strStart); at != std::string::npos;
         at = dom.find(strStart, at + 1)) {
        const std::size_t nValue = at + strStart.size();
        values.push_back(dom.substr(nValue, dom.find('"', nValue) - nValue));
    }
    return values;
}

// The elements, opening and closing, that the pages are made of.
constexpr char kWrittenElements[] =
    " !DOCTYPE html /html head /head meta title /title style /style body /body h1 /h1 p /p "
    "span /span table /table tbody /tbody tr /tr th /th td /td a /a br small /small em /em "
    "mark /mark ";

// Every tag of the DOM dump, from "<" to ">": a serialized DOM writes both escaped in text.
std::vector<std::string> Tags(const std::string& dom) {
    std::vector<std::string> tags;
    for (std::size_t at = dom.find('<'); at != std::string::npos; at = dom.find('<', at + 1)) {
        tags.push_back(dom.substr(at, dom.find('>', at) + 1 - at));
    }
    return tags;
}

TEST(ToolHtmlPagesTest, ChromiumRunsNoScriptAndShowsEveryHostileValueAsText) {
    const std::string strChromium = FindChromium();
    if (strChromium.empty()) {
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
    }
    testsupport::TempDir dir;
    dir.WriteFile("hostile.json", kHostileSettings);
    dir.WriteFile("plain.json", kPlainSettings);
    const std::string strTool = ShellQuote(VELMORA_TOOL_PATH);
    const std::string strHostile = ShellQuote(dir.Path("hostile.json").string());
    const std::string strPlain = ShellQuote(dir.Path("plain.json").string());
    struct Page {
        const char* name;
        std::string command;  // writes the page
        std::string title;
    };
    const Page kPages[] = {
        {"preview.html", strTool + " preview " + strHostile + " --format html",
         "Velmora links of hostile.json"},
        {"diff-to.html", strTool + " diff " + strPlain + " " + strHostile + " --format html",
         "Velmora links: plain.json -&gt; hostile.json"},
        {"diff-from.html", strTool + " diff " + strHostile + " " + strPlain + " --format html",
         "Velmora links: hostile.json -&gt; plain.json"},
    };
    // What each page shows of the hostile values, as text; the preview shows them all.
    const std::vector<std::string> kShownEverywhere = {
        "&lt;script&gt;document.title='pwned'&lt;/script&gt;",
        "&lt;img src=x onerror=\\\"document.title='img'\\\"&gt;\\u{2028}",
        "Raw\\xFF\\xFE",
    };
    const std::vector<std::string> kShownInPreview = {
        "&lt;svg onload=\\\"document.title='svg'\\\"&gt;",
        "javascript:document.title='js' <em>(not a web address)</em>",
        "data:text/html,&lt;script&gt;document.title='data'&lt;/script&gt;",
        "https://x.test/\\x0A&lt;b&gt;bold&lt;/b&gt;",
        "https://x.test/\xef\xbf\xbd\xef\xbf\xbd/",
        "https://x.test/\\x1B[31mred",
    };
    for (const Page& page : kPages) {
        const std::string strPage = dir.Path(page.name).string();
        const std::string strDom = dir.Path(std::string(page.name) + ".dom").string();
        // Status 1 tells diff's changes; the page is written either way.
        const int iWritten =
            std::system((page.command + " -o " + ShellQuote(strPage) + " 2>/dev/null").c_str());
        ASSERT_TRUE(WIFEXITED(iWritten) && WEXITSTATUS(iWritten) <= 1) << page.command;
        const std::string strBrowse =
            ShellQuote(strChromium) + " --headless --disable-gpu --no-sandbox --user-data-dir=" +
            ShellQuote(dir.Path("profile").string()) + " --virtual-time-budget=1000 --dump-dom " +
            ShellQuote("file://" + strPage) + " >" + ShellQuote(strDom) + " 2>/dev/null </dev/null";
        ASSERT_EQ(std::system(strBrowse.c_str()), 0) << strBrowse;
        const std::string strText = ReadAll(strDom);
        ASSERT_NE(strText.find("</html>"), std::string::npos) << page.name << "\n" << strText;
        // A script that ran would have retitled the page.
        EXPECT_NE(strText.find("<title>" + page.title + "</title>"), std::string::npos)
            << page.name << "\n"
            << strText;
        // Only the elements the tool writes, none with an event handler.
        for (const std::string& tag : Tags(strText)) {
            const std::string strName = tag.substr(1, tag.find_first_of(" >", 1) - 1);
            EXPECT_NE(std::string(kWrittenElements).find(" " + strName + " "), std::string::npos)
                << page.name << ": " << tag;
            EXPECT_EQ(tag.find(" on"), std::string::npos) << page.name << ": " << tag;
        }
        for (const std::string& href : AttributeValues(strText, "href")) {
            EXPECT_TRUE(href.rfind("http://", 0) == 0 || href.rfind("https://", 0) == 0)
                << page.name << ": " << href;
        }
        std::vector<std::string> shown = kShownEverywhere;
        if (std::string(page.name) == "preview.html") {
            shown.insert(shown.end(), kShownInPreview.begin(), kShownInPreview.end());
        }
        for (const std::string& text : shown) {
            EXPECT_NE(strText.find(text), std::string::npos) << page.name << ": " << text;
        }
    }
}

}  // namespace

// The tool's preview and check commands on a file and options from the input, as the command
// line hands them over: the preview in the format asked for (text, JSON, HTML or none of them)
// and the check. The HTML page holds no markup but its own; the JSON is valid JSON in UTF-8.
//
// The input: six lines with the options --format, --lcid, --language, --link, --custom (none
// when empty) and --version, then the file's content.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "commands.h"
#include "fuzz/fuzzsupport.h"
#include "rapidjson/document.h"

namespace {

using fuzzsupport::Require;

// JSON output is well-formed and valid UTF-8, whatever bytes the settings held.
void RequireValidJson(const std::string& strJson) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(
        strJson.c_str(), strJson.size());
    Require(!document.HasParseError());
}

std::string TakeLine(std::string* text) {
    const std::size_t posEnd = std::min(text->find('\n'), text->size());
    std::string strLine = text->substr(0, posEnd);
    text->erase(0, std::min(posEnd + 1, text->size()));
    return strLine;
}

// Every '<' opens or closes one of the page's own elements and every '&' starts an entity:
// no text from the settings or the options became markup.
void RequireOwnMarkup(const std::string& strHtml) {
    static const char* const kTags[] = {"!DOCTYPE", "html", "head",  "meta", "title", "style",
                                        "body",     "h1",   "p",     "span", "table", "tr",
                                        "th",       "td",   "small", "br",   "em",    "a"};
    static const char* const kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};
    std::size_t nOpen = 0;
    for (std::size_t pos = strHtml.find('<'); pos != std::string::npos;
         pos = strHtml.find('<', pos + 1), ++nOpen) {
        std::size_t posName = pos + 1;
        if (posName < strHtml.size() && strHtml[posName] == '/') {
            ++posName;
        }
        const std::size_t posNameEnd = strHtml.find_first_of(" >", posName);
        Require(posNameEnd != std::string::npos);
        const std::string strName = strHtml.substr(posName, posNameEnd - posName);
        Require(std::any_of(std::begin(kTags), std::end(kTags),
                            [&strName](const char* szTag) { return strName == szTag; }));
    }
    Require(static_cast<std::size_t>(std::count(strHtml.begin(), strHtml.end(), '>')) == nOpen);
    for (std::size_t pos = strHtml.find('&'); pos != std::string::npos;
         pos = strHtml.find('&', pos + 1)) {
        Require(std::any_of(std::begin(kEntities), std::end(kEntities), [&](const char* szEntity) {
            return strHtml.compare(pos, std::strlen(szEntity), szEntity) == 0;
        }));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::SilenceAssertions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::ScratchFile kFile("settings.json");

    std::string strInput(reinterpret_cast<const char*>(data), size);
    tool::PreviewOptions options;
    options.path = kFile.Path();
    options.format = TakeLine(&strInput);
    options.lcid = TakeLine(&strInput);
    options.language = TakeLine(&strInput);
    options.link = TakeLine(&strInput);
    options.custom = TakeLine(&strInput);
    options.hasCustom = !options.custom.empty();
    options.version = TakeLine(&strInput);
    kFile.Write(strInput);

    std::ostringstream out;
    std::ostringstream err;
    const int iStatus = tool::RunPreview(options, {out, err});
    Require(iStatus >= tool::kExitSuccess && iStatus <= tool::kExitUsage);
    Require((iStatus == tool::kExitSuccess) == !out.str().empty());
    if (iStatus == tool::kExitSuccess && options.format == "html") {
        RequireOwnMarkup(out.str());
    }
    if (iStatus == tool::kExitSuccess && options.format == "json") {
        RequireValidJson(out.str());
    }

    std::ostringstream checkOut;
    const int iCheckStatus = tool::RunCheck(options.path, {checkOut, err});
    Require(iCheckStatus == tool::kExitSuccess || iCheckStatus == tool::kExitFailure);
    return 0;
}

/*
 * Carries out the commands once their options are known: it loads files as the library does,
 * checks, encrypts, decrypts, previews or opens, and gives back an exit status. Usage is judged
 * before an input file is read, so a wrong option is reported even when the file is missing too.
 * preview and open share PreparePreview and the request that MakeRequest builds, so a selection
 * means the same to both. Results go through EmitWritten to standard output or the -o file, apart
 * from decrypted settings written to a file and the short answers of open and languages;
 * complaints go to the error stream.
 */
#include "commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "check.h"
#include "crypto/payloadcipher.h"
#include "files.h"
#include "findingsreport.h"
#include "fixes.h"
#include "hostversion.h"
#include "jsondocument.h"
#include "lcidsearch.h"
#include "linknames.h"
#include "loadedfile.h"
#include "localename.h"
#include "opener.h"
#include "platform/lcidtable.h"
#include "platform/platform.h"
#include "preview.h"
#include "public/linkresolver.h"
#include "public/settingsformat.h"
#include "public/textconversion.h"
#include "public/util/common.h"
#include "rules.h"
#include "textmatch.h"

namespace tool {
namespace {

using settingsformat::kVersionFieldCount;

// Writes to the output file, or to standard output when there is none.
int Emit(const std::string& outputPath, const std::string& content, Streams streams) {
    return EmitWritten(
        outputPath, [&content](std::ostream& out) { out << content; }, streams);
}

// The content reaches *content only on success. RunCheck reads its files without this helper
// because it goes on to the next file and keeps the message for the SARIF log.
bool ReadInput(const std::string& path, std::string* content, Streams streams) {
    FileContent file = ReadTextFile(path);
    if (!file.ok) {
        streams.err << "velmora: " << file.error << "\n";
        return false;
    }
    *content = std::move(file.content);
    return true;
}

bool ParseLcid(const std::string& text, QNCommon::LinkLcid* lcid) {
    // strtoul accepts a sign and wraps a negative number round to a large one, so a sign at the
    // start is refused first.
    if (text.empty() || text[0] == '-' || text[0] == '+') {
        return false;
    }
    // strtoul sets errno on overflow but does not clear it, so an old value would look like a
    // failure.
    errno = 0;
    char* pEnd = nullptr;
    // Base 0 takes the base from the prefix: 0x0407 and 1031 give the same value, and a leading 0
    // alone means octal.
    const unsigned long nValue = std::strtoul(text.c_str(), &pEnd, 0);
    // The number has to reach the end of the text, which refuses 1031x and also a text without a
    // digit, where pEnd stays at the start. The upper limit counts where unsigned long has 64
    // bits: 0x100000000 converts without an error there but needs more than 32 bits.
    if (errno != 0 || *pEnd != '\0' || nValue > 0xFFFFFFFFul) {
        return false;
    }
    *lcid = static_cast<QNCommon::LinkLcid>(nValue);
    return true;
}

// One to four dotted numbers of 0 to 65535, as a version resource shows them, as the three
// numbers that composed addresses carry: those missing count as 0, as in the resource, and
// each is written as the library writes it, without leading zeros. False for anything else.
bool ComposedVersion(const std::string& text, std::string* version) {
    constexpr int kMaxFields = 4;
    std::vector<std::string> fields;
    std::size_t pos = 0;
    // The loop also runs at pos == size, so an empty text and the end of "2.5." each give an empty
    // field, which is refused. After the last field pos is size + 1 and the loop ends.
    while (pos <= text.size()) {
        const std::size_t posEnd = std::min(text.find('.', pos), text.size());
        const std::string strField = text.substr(pos, posEnd - pos);
        // The length limit comes before atoi and keeps its argument to 99999, so it cannot
        // overflow; 65535 passes and 65536 does not. A fifth field finds four already stored and
        // fails.
        if (strField.empty() || strField.size() > 5 ||
            strField.find_first_not_of("0123456789") != std::string::npos ||
            std::atoi(strField.c_str()) > 65535 || fields.size() == kMaxFields) {
            return false;
        }
        fields.push_back(std::to_string(std::atoi(strField.c_str())));
        pos = posEnd + 1;
    }
    fields.resize(kVersionFieldCount, "0");
    *version = fields[0];
    for (int index = 1; index < kVersionFieldCount; ++index) {
        *version += "." + fields[index];
    }
    return true;
}

// Turns the command line's selection into a preview request; false (after saying why) for
// bad usage.
bool MakeRequest(const PreviewOptions& options, PreviewRequest* request, Streams streams) {
    if (!options.lcid.empty()) {
        if (!ParseLcid(options.lcid, &request->lcid)) {
            streams.err << "velmora: --lcid: " << Quote(options.lcid)
                        << " is no LCID (a number such as 0x0407 or 1031)\n";
            return false;
        }
        request->languages = PreviewRequest::Languages::ByLcid;
    } else if (!options.language.empty()) {
        request->languages = PreviewRequest::Languages::ByName;
        request->languageName = options.language;
    }
    // hasCustom and not the text decides, so an empty custom name is still a selection. It is
    // tested before --link, which the command line does not allow beside it.
    if (options.hasCustom) {
        request->hasLink = true;
        request->kind = QNCommon::LinkCustom;
        request->hasCustomName = true;
        request->customName = options.custom;
    } else if (!options.link.empty()) {
        if (!ParseLinkKind(options.link, &request->kind)) {
            streams.err
                << "velmora: --link: " << Quote(options.link)
                << " is no link kind (LinkProduct or Product, a number 0 to 9, or LinkCustom)\n";
            return false;
        }
        request->hasLink = true;
    }
    if (!options.version.empty() && !ComposedVersion(options.version, &request->version)) {
        streams.err << "velmora: --version: " << Quote(options.version)
                    << " is no product version: one to four dotted numbers of 0 to 65535, such "
                       "as 2.5.14 or 2.5.14.301\n";
        return false;
    }
    return true;
}

// The product version that the library reads from the host executable; false when the host
// cannot be used.
bool ReadHostVersion(const std::string& hostPath, std::string* version, Streams streams) {
    // A path that is no usable file is an error, while a file without a version is only a note:
    // the empty version is then accepted, and the note tells how composed addresses end.
    const std::string strProblem = RegularFileProblem(hostPath);
    if (!strProblem.empty()) {
        streams.err << "velmora: --host: " << hostPath << ": " << strProblem << "\n";
        return false;
    }
    *version = WideToUtf8(GetVersionText(Utf8ToWide(hostPath), kVersionFieldCount));
    if (version->empty()) {
        streams.err << "velmora: note: " << hostPath << " " << MissingVersionReason(hostPath)
                    << ": composed addresses end with \"" << settingsformat::kAddressVersion
                    << "\"\n";
    }
    return true;
}

// A custom link that the settings do not define still opens something: the address composed
// without a parameter, which the user should not take for the link they meant.
void WarnOfUnknownCustomLink(const LoadedFile& file, const Preview& preview,
                             const PreviewRequest& request, Streams streams) {
    if (!request.hasCustomName) {
        return;
    }
    // A custom link or an override of any language defines the name, whatever its key.
    const std::vector<EntryReport>& entries = file.report.entries;
    // An entry counts only when its outcome is Stored; one that was not stored leaves the name
    // undefined although it stands in the file.
    if (std::any_of(entries.begin(), entries.end(), [&request](const EntryReport& entry) {
            return (entry.section == SettingsSection::Customs ||
                    entry.section == SettingsSection::Agent) &&
                   entry.outcome == EntryOutcome::Stored && entry.key == request.customName;
        })) {
        return;
    }
    const PreviewCell cell = PreviewCells(file, preview).At(0, 0);
    streams.err << "velmora: warning: the settings define no custom link "
                << TerminalSafe(Quote(request.customName)) << "; for "
                << TerminalSafe(preview.languages.front().label) << " the library "
                << (cell.address.empty() ? "opens nothing: " + OutcomeText(cell.outcome)
                                         : "opens " + TerminalSafe(cell.address))
                << "\n";
}

// Loads the file and the host's version and builds what preview and open show; the exit
// status on failure.
int PreparePreview(const PreviewOptions& options, LoadedFile* file, Preview* preview,
                   Streams streams) {
    PreviewRequest request;
    // The options are judged before the file is opened, so a wrong --lcid gives kExitUsage and not
    // the status of a file that cannot be read.
    if (!MakeRequest(options, &request, streams)) {
        return kExitUsage;
    }
    std::string strContent;
    if (!ReadInput(options.path, &strContent, streams)) {
        return kExitFailure;
    }
    if (!options.hostPath.empty() &&
        !ReadHostVersion(options.hostPath, &request.version, streams)) {
        return kExitFailure;
    }
    *file = LoadFile(strContent);
    // Errors do not stop the preview, as the result shows what the library makes of this very
    // file. The note goes to the error stream and leaves a JSON or HTML report whole.
    if (HasErrors(strContent, *file)) {
        streams.err << "velmora: note: " << options.path
                    << " has errors (see velmora check); this is what the library does with it\n";
    }
    *preview = BuildPreview(*file, request);
    WarnOfUnknownCustomLink(*file, *preview, request, streams);
    return kExitSuccess;
}

// A row of fixed columns: the LCID in 12 characters, the locale name or - in 16, then the language
// name. resize pads with spaces but also cuts a longer text, so the widths have to exceed what
// they hold.
std::string LanguageRow(QNCommon::LinkLcid lcid, const std::string& name) {
    std::string strLocale = LocaleNameOf(lcid);
    std::string strRow = FormatLcid(lcid);
    strRow.resize(12, ' ');
    strLocale = strLocale.empty() ? "-" : strLocale;
    strLocale.resize(16, ' ');
    return strRow + strLocale + name + "\n";
}

// An absolute path, with '/' as its separator, as a file URI.
std::string AbsoluteFileUri(const std::string& genericPath) {
    return "file:///" + PathUriReference(genericPath.substr(genericPath.find_first_not_of('/')));
}

// SARIF wants the file as a relative reference; an absolute path is taken relative to the
// working directory, or, on another drive, as a file URI.
std::string FileUri(const std::string& path) {
    std::filesystem::path file = PathOf(path);
    std::error_code error;
    if (file.is_absolute()) {
        // Purely lexical, so the file need not exist. With /srv/app as the working directory,
        // /srv/app/conf/a.json becomes conf/a.json and /srv/b.json becomes ../b.json. Between two
        // drives there is no relative path and the result is empty.
        const std::filesystem::path relative =
            file.lexically_relative(std::filesystem::current_path(error));
        if (error || relative.empty()) {
            return AbsoluteFileUri(file.generic_u8string());
        }
        file = relative;
    }
    return PathUriReference(file.generic_u8string());
}

// The URI reference of path relative to base, an absolute normal path; false, with *uri as it
// was, for a file outside base.
bool UriUnderBase(const std::string& path, const std::string& base, std::string* uri) {
    std::error_code error;
    const std::filesystem::path file = std::filesystem::absolute(PathOf(path), error);
    // The .. names are folded before comparing, and symbolic links are not followed. With base
    // /srv/repo the file /srv/repo/conf/a.json gives conf/a.json, and /srv/other/a.json gives
    // ../other/a.json, whose first part shows that it lies outside.
    const std::filesystem::path relative = file.lexically_normal().lexically_relative(PathOf(base));
    if (error || relative.empty() || *relative.begin() == "..") {
        return false;
    }
    *uri = PathUriReference(relative.generic_u8string());
    return true;
}

}  // namespace

int EmitWritten(const std::string& outputPath, const std::function<void(std::ostream&)>& write,
                Streams streams) {
    if (outputPath.empty() || IsStandardStream(outputPath)) {
        write(streams.out);
        // The flush forces the text out here, so a write that fails, on a full disk for instance,
        // shows in the status instead of going unnoticed at exit.
        return streams.out.flush() ? kExitSuccess : kExitFailure;
    }
    std::string strError;
    if (!WriteOutputFile(outputPath, write, &strError)) {
        streams.err << "velmora: " << strError << "\n";
        return kExitFailure;
    }
    return kExitSuccess;
}

int ProductVersion(const PreviewOptions& options, std::string* version, Streams streams) {
    PreviewRequest request;
    if (!MakeRequest(options, &request, streams)) {
        return kExitUsage;
    }
    *version = request.version;
    if (!options.hostPath.empty() && !ReadHostVersion(options.hostPath, version, streams)) {
        return kExitFailure;
    }
    return kExitSuccess;
}

int RunEncrypt(const std::string& settingsPath, const std::string& outputPath, bool force,
               Streams streams) {
    std::string strSettings;
    if (!ReadInput(settingsPath, &strSettings, streams)) {
        return kExitFailure;
    }
    // Its settings would come back from the payload as the configuration file itself, which
    // has no domain: the library would load nothing.
    const LoadedFile file = LoadFile(strSettings);
    // This test comes before force is looked at: --force passes over errors in settings, not over
    // the wrong kind of document.
    if (file.kind == DocumentKind::ConfigFile) {
        streams.err << "velmora: " << settingsPath
                    << ": is already a configuration file (encrypted); encrypt takes a plain "
                       "settings document, such as velmora decrypt writes\n";
        return kExitFailure;
    }
    const std::vector<Finding> findings = CheckLoaded(strSettings, file).findings;
    if (!findings.empty()) {
        streams.err << FormatFindings(settingsPath, findings);
    }
    if (HasErrors(findings) && !force) {
        streams.err << "velmora: " << settingsPath
                    << ": not encrypted because of its errors (--force encrypts it anyway)\n";
        return kExitFailure;
    }
    const std::string strConfig = EncryptedConfig(strSettings);
    if (strConfig.empty()) {
        streams.err << "velmora: " << settingsPath << ": cannot be encrypted\n";
        return kExitFailure;
    }
    return Emit(outputPath, strConfig, streams);
}

std::string EncryptedConfig(const std::string& settings) {
    const std::string strPayload = EncryptText(settings);
    if (strPayload.empty()) {
        return std::string();
    }
    // The payload goes between the quotes as it is, without escaping, so EncryptText must give
    // text without quotes, backslashes or control characters.
    return "{" + Quote(settingsformat::kPayload) + ": \"" + strPayload + "\"}\n";
}

bool DecryptedSettings(const std::string& configPath, const LoadReport& report,
                       std::string* settings, Streams streams) {
    // The cases are told apart by where the load stopped: first no string payload at all, then a
    // payload that would not decrypt. Any other stop still returns the text, so settings with
    // faults can be taken out too. *settings is written only on success.
    if (!report.HasPayload() || report.stop == LoadStop::PayloadNotString) {
        streams.err << "velmora: " << configPath
                    << ": no payload the library can read (a JSON object with the string member "
                    << Quote(settingsformat::kPayload) << "); velmora check tells why\n";
        return false;
    }
    // An empty settings text is no failure of the decryption.
    if (report.stop == LoadStop::NotWholeBlocks || report.stop == LoadStop::BadPadding) {
        streams.err << "velmora: " << configPath
                    << ": the payload does not decrypt with this build's key and IV; velmora "
                       "check tells why\n";
        return false;
    }
    *settings = report.settings;
    return true;
}

int RunDecrypt(const std::string& configPath, const std::string& outputPath, Streams streams) {
    std::string strContent;
    if (!ReadInput(configPath, &strContent, streams)) {
        return kExitFailure;
    }
    const LoadReport report = LoadConfigText(strContent).report;
    std::string strSettings;
    if (!DecryptedSettings(configPath, report, &strSettings, streams)) {
        return kExitFailure;
    }
    if (outputPath.empty() || IsStandardStream(outputPath)) {
        return Emit(outputPath, ForStandardOutput(strSettings), streams);
    }
    // The decrypted settings are a secret: a new file of them is the user's alone.
    std::string strError;
    // Emit is passed over here because it has no way to ask for a file mode.
    if (!WriteOutputFile(outputPath, strSettings, &strError, NewFileMode::OwnerOnly)) {
        streams.err << "velmora: " << strError << "\n";
        return kExitFailure;
    }
    return kExitSuccess;
}

// The rules that --disable names, each option a rule or a comma list of them, as flags by
// index in Rules(); false, after naming it and the rule it looks like, for an unknown rule.
bool DisabledRules(const std::vector<std::string>& lists, std::vector<bool>* disabled,
                   Streams streams) {
    disabled->assign(Rules().size(), false);
    for (const std::string& list : lists) {
        std::size_t pos = 0;
        // For "a,b" the parts are 0 to 1 and 2 to 3, and pos 4 ends the loop. An empty part, as in
        // "a,,b", is looked up like a name.
        while (pos <= list.size()) {
            const std::size_t posEnd = std::min(list.find(',', pos), list.size());
            const std::string strRule = list.substr(pos, posEnd - pos);
            const std::size_t index = RuleIndex(strRule.c_str());
            // RuleIndex gives the number of rules for an id it does not know. The first such id
            // ends the run, so a misspelt rule does not go on being reported without a word.
            if (index == Rules().size()) {
                std::vector<std::string> ids;
                for (const Rule& rule : Rules()) {
                    ids.push_back(rule.id);
                }
                const std::string strLookalike = FindLookalike(strRule, ids);
                streams.err << "velmora: check: --disable: no rule is called " << Quote(strRule)
                            << (strLookalike.empty()
                                    ? std::string()
                                    : " (did you mean " + Quote(strLookalike) + "?)")
                            << "\n";
                return false;
            }
            (*disabled)[index] = true;
            pos = posEnd + 1;
        }
    }
    return true;
}

// The directory --base names as an absolute, normal path with '/' between its names and no
// '/' at its end (but for a root); false, after saying why, when it names no directory.
bool BaseDirectory(const std::string& path, std::string* base, Streams streams) {
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::absolute(PathOf(path), error);
    if (error || !std::filesystem::is_directory(directory, error)) {
        streams.err << "velmora: check: --base: " << path << " is no directory\n";
        return false;
    }
    *base = directory.lexically_normal().generic_u8string();
    // The root / has size 1, and in C:/ a colon stands before the slash: both keep it. /srv/repo/
    // becomes /srv/repo, and RunCheck adds the one slash a base URI needs.
    if (base->size() > 1 && base->back() == '/' && (*base)[base->size() - 2] != ':') {
        base->pop_back();
    }
    return true;
}

namespace {

// Mends the slips of the file at path whose findings reported accepts and writes it back as -o
// writes, keeping its mode; a line for each mend goes to *mended, and *content becomes the
// mended file. False, after saying why, when the mended file cannot be written.
bool FixCheckedFile(const std::string& path, const std::function<bool(const Finding&)>& reported,
                    std::string* content, std::string* mended, Streams streams) {
    FixedFile fixed = FixFile(*content, reported);
    // A syntax error left over is no failure of the mending: true lets the unchanged text go on to
    // the check.
    if (fixed.syntaxLeft) {
        streams.err << "velmora: " << path
                    << ": a JSON syntax error that --fix does not mend: the file is left as it "
                       "is\n";
        return true;
    }
    if (fixed.mended.empty()) {
        return true;
    }
    std::string strError;
    // The lines of *mended are made after this write, so a mend that did not reach the file is not
    // claimed. The same holds for *content: on failure the check sees the text as it was read.
    if (!WriteOutputFile(path, fixed.content, &strError)) {
        streams.err << "velmora: " << strError << "; " << path << " is unchanged\n";
        return false;
    }
    for (const Finding& finding : fixed.mended) {
        *mended += TerminalSafe(path) + ":" + std::to_string(finding.line) + ":" +
                   std::to_string(finding.column) +
                   ": fixed: " + TerminalSafe(finding.fix->description) + " [" + finding.rule +
                   "]\n";
    }
    *content = std::move(fixed.content);
    return true;
}

}  // namespace

int RunCheck(const CheckOptions& options, Streams streams) {
    std::vector<bool> disabled;
    if (!DisabledRules(options.disabled, &disabled, streams)) {
        return kExitUsage;
    }
    if (options.fix &&
        std::find(options.paths.begin(), options.paths.end(), "-") != options.paths.end()) {
        streams.err << "velmora: check: --fix mends files in place, and standard input (-) is "
                       "none\n";
        return kExitUsage;
    }
    // Every finding is a warning or an error: --severity note reports them all.
    const bool bErrorsOnly = options.severity == "error";
    // Used for mending and for reporting, so a hidden rule is not mended either. A finding's rule
    // has to be in Rules(): for an unknown one RuleIndex gives an index past the end of disabled.
    const auto reported = [&](const Finding& finding) {
        return !disabled[RuleIndex(finding.rule)] &&
               (!bErrorsOnly || finding.severity == Severity::Error);
    };
    std::string strBase;
    if (!options.basePath.empty() && !BaseDirectory(options.basePath, &strBase, streams)) {
        return kExitUsage;
    }

    SarifRun run;
    if (!strBase.empty()) {
        run.baseUri = AbsoluteFileUri(strBase) + (strBase.back() == '/' ? "" : "/");
    }
    std::string strText;
    bool bUnreadable = false;
    std::size_t nErrors = 0;
    std::size_t nWarnings = 0;
    for (const std::string& path : options.paths) {
        FileContent content = ReadTextFile(path);
        // An unreadable file does not end the loop. Its message is kept for the SARIF log, and the
        // flag decides the status at the end.
        if (!content.ok) {
            streams.err << "velmora: " << content.error << "\n";
            run.failures.push_back(content.error);
            bUnreadable = true;
            continue;
        }
        std::string strMended;
        // After a mend content holds the new text, so the check below finds what remains. A failed
        // write sets the same flag as an unreadable file, but this file is still checked.
        if (options.fix && !FixCheckedFile(path, reported, &content.content, &strMended, streams)) {
            bUnreadable = true;
        }
        FileFindings file{path, FileUri(path), false, {}};
        if (!strBase.empty()) {
            file.underBase = UriUnderBase(path, strBase, &file.uri);
        }
        file.findings = CheckFile(content.content).findings;
        // remove_if moves the kept findings to the front in their order; the tail has to be
        // counted before it is erased. Of five findings with two refused, the tail is two long.
        const auto hidden =
            std::remove_if(file.findings.begin(), file.findings.end(),
                           [&reported](const Finding& finding) { return !reported(finding); });
        const auto nHidden = static_cast<std::size_t>(file.findings.end() - hidden);
        file.findings.erase(hidden, file.findings.end());
        // Counted after the filter, so a hidden finding has no part in the exit status: with
        // --severity error the count of warnings is 0 and neither warning limit can fail.
        for (const Finding& finding : file.findings) {
            (finding.severity == Severity::Error ? nErrors : nWarnings) += 1;
        }
        // What was mended comes before what remains; beside a JSON or SARIF report it goes to
        // standard error, so that the report stays one document.
        // The text report is made file by file, so only the JSON and SARIF reports keep the
        // findings to the end.
        if (options.format == "text") {
            std::string strFile =
                strMended + FormatFindings(path, file.findings, {options.colour, nHidden});
            if (strText.empty()) {
                strText = std::move(strFile);
            } else {
                strText += strFile;
            }
        } else {
            streams.err << strMended;
            run.files.push_back(std::move(file));
        }
    }
    const std::string strReport = options.format == "json"    ? FormatFindingsJson(run.files)
                                  : options.format == "sarif" ? FormatFindingsSarif(run)
                                                              : std::move(strText);
    // The report is written before the status is decided, so an unreadable file does not cost the
    // findings of the others. The order of the tests then ranks the causes: an unreadable file
    // first, then a failed write, then errors, and warnings last.
    const int iWritten = Emit(options.outputPath, strReport, streams);
    if (bUnreadable) {
        return kExitUsage;
    }
    if (iWritten != kExitSuccess) {
        return iWritten;
    }
    if (nErrors > 0) {
        return kExitFailure;
    }
    if (options.warningsAsErrors && nWarnings > 0) {
        streams.err << "velmora: check: " << nWarnings
                    << (nWarnings == 1 ? " warning" : " warnings") << " and --warnings-as-errors\n";
        return kExitFailure;
    }
    // A negative limit means none. A limit of 3 passes three warnings and fails four; 0 fails the
    // first. The sign is tested before the cast, which would turn -1 into a huge number.
    if (options.maxWarnings >= 0 && nWarnings > static_cast<std::size_t>(options.maxWarnings)) {
        streams.err << "velmora: check: " << nWarnings
                    << (nWarnings == 1 ? " warning" : " warnings") << ", more than --max-warnings "
                    << options.maxWarnings << " allows\n";
        return kExitFailure;
    }
    return kExitSuccess;
}

int RunCheck(const std::string& path, Streams streams, const std::string& format) {
    CheckOptions options;
    options.paths = {path};
    options.format = format;
    return RunCheck(options, streams);
}

int RunPreview(const PreviewOptions& options, Streams streams) {
    // The command line has already checked the format; this test is for callers that fill the
    // options themselves. Without it an unknown word would end in the text branch below.
    if (options.format != "text" && options.format != "json" && options.format != "html") {
        streams.err << "velmora: --format: " << Quote(options.format)
                    << " is none of text, json and html\n";
        return kExitUsage;
    }
    LoadedFile file;
    Preview preview;
    const int iStatus = PreparePreview(options, &file, &preview, streams);
    if (iStatus != kExitSuccess) {
        return iStatus;
    }
    const PreviewCells cells(file, preview);
    const std::string strTitle = "Velmora links of " + PathOf(options.path).filename().u8string();
    // Called when the file is loaded and the usage accepted, so a failure up to here leaves an
    // existing output file alone.
    return EmitWritten(
        options.outputPath,
        [&](std::ostream& out) {
            if (options.format == "json") {
                WritePreviewJson(preview, cells, out);
            } else if (options.format == "html") {
                WritePreviewHtml(preview, cells, strTitle, out);
            } else {
                WritePreviewText(preview, cells, out);
            }
        },
        streams);
}

int RunOpen(const PreviewOptions& options, Streams streams) {
    LoadedFile file;
    Preview preview;
    const int iStatus = PreparePreview(options, &file, &preview, streams);
    if (iStatus != kExitSuccess) {
        return iStatus;
    }
    // This and the cell below take the first language and the first link, so the options have to
    // select one of each, as the command line demands of open.
    const PreviewLanguage& language = preview.languages.front();
    streams.out << TerminalSafe(language.label) << ": " << TerminalSafe(language.note) << "\n";
    const PreviewCell cell = PreviewCells(file, preview).At(0, 0);
    if (cell.address.empty()) {
        streams.out << OutcomeText(cell.outcome) << "\n";
        return kExitSuccess;
    }
    if (!HasUriScheme(cell.address)) {
        streams.err << "velmora: " << TerminalSafe(cell.address)
                    << " has no scheme (such as https:), and the library hands no address "
                       "without one to the shell: nothing opens\n";
        return kExitFailure;
    }
    // Used for the messages alone; HandToOpener is given the address as the preview holds it.
    const std::string strOpened = OpenerAddress(cell.address);
    const std::string strShown = TerminalSafe(strOpened);
    if (strOpened != cell.address) {
        streams.err << "velmora: note: the library's UTF-16 conversion changes the address as "
                       "written, "
                    << TerminalSafe(cell.address) << ": the opener receives " << strShown << "\n";
    }
    const OpenerResult result = HandToOpener(cell.address);
    switch (result.state) {
        case OpenerResult::State::NotStarted:
            streams.err << "velmora: the opener could not be started for " << strShown << ": "
                        << result.reason << "\n";
            return kExitFailure;
        case OpenerResult::State::Failed:
            streams.err << "velmora: the opener failed for " << strShown << ": " << result.reason
                        << "\n";
            return kExitFailure;
        case OpenerResult::State::Succeeded:
            streams.out << "handed " << strShown << " to the opener, which reported success\n";
            break;
        case OpenerResult::State::Started:
            streams.out << "handed " << strShown << " to the opener: " << result.reason << "\n";
            break;
    }
    return kExitSuccess;
}

int RunLanguages(const std::string& lcid, const std::string& name, Streams streams) {
    QNCommon::LinkLcid lcidWanted = 0;
    if (!lcid.empty() && !ParseLcid(lcid, &lcidWanted)) {
        streams.err << "velmora: --lcid: " << Quote(lcid)
                    << " is no LCID (a number such as 0x0407 or 1031)\n";
        return kExitUsage;
    }
    if (!lcid.empty()) {
        const std::string strName = settingsformat::LanguageNameOf(lcidWanted);
        if (strName.empty()) {
            streams.err << "velmora: Windows knows no LCID " << FormatLcid(lcidWanted)
                        << ": the library's language name for it is empty\n";
            return kExitFailure;
        }
        streams.out << LanguageRow(lcidWanted, strName);
        return kExitSuccess;
    }
    // An exact name lists exactly its LCIDs; any other text, the names that contain it in any
    // letter case.
    const bool bExact = KnownLanguageNames().count(name) > 0;
    const std::string strWord = AsciiLower(name);
    const platform::LanguageNameTable table = platform::AllLanguageNames();
    std::string strRows;
    for (std::size_t i = 0; i < table.count; ++i) {
        const std::string strName = settingsformat::LanguageNameOf(table.entries[i].lcid);
        // With an empty name every row passes. The word chinese finds the names that contain it in
        // any case, while an exact name such as German leaves out longer names that merely contain
        // it.
        if (name.empty() || strName == name ||
            (!bExact && AsciiLower(strName).find(strWord) != std::string::npos)) {
            strRows += LanguageRow(table.entries[i].lcid, strName);
        }
    }
    // The search is more lenient than the library: german finds rows here, but in settings it
    // would match nothing, so the right spelling is told.
    for (const std::string& known : KnownLanguageNames()) {
        if (!bExact && AsciiLower(known) == strWord) {
            streams.err << "velmora: note: settings must spell it " << Quote(known)
                        << ": the library matches language names exactly\n";
        }
    }
    if (strRows.empty()) {
        streams.err << "velmora: Windows reports no language name that is or contains "
                    << Quote(name);
        for (const std::string& known : KnownLanguageNames()) {
            if (!LooksLike(name, known)) {
                continue;
            }
            streams.err << " (did you mean " << Quote(known) << "?)";
            break;
        }
        streams.err << "\n";
        return kExitFailure;
    }
    if (name.empty()) {
        // What LCID 0x0400 stands for here: on POSIX the environment's locale.
        const QNCommon::LinkLcid lcidUser = GetUserDefaultLCID();
        strRows +=
            "user default: " + LanguageRow(lcidUser, settingsformat::LanguageNameOf(lcidUser));
    }
    streams.out << strRows;
    return kExitSuccess;
}

}  // namespace tool

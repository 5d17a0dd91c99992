// The tool's commands. Each writes its results to out and its complaints to err and returns
// the exit status: 0 for success, 1 for findings or failures, 2 for bad usage.
#ifndef VELMORA_TOOL_COMMANDS_H
#define VELMORA_TOOL_COMMANDS_H

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "public/loadreport.h"

namespace tool {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct Streams {
    std::ostream& out;
    std::ostream& err;
};

// An empty output path, or "-", means standard output; an input path "-", standard input.
// Writes the output, made as it is written, to the output file, or to standard output when
// there is none; the exit status.
int EmitWritten(const std::string& outputPath, const std::function<void(std::ostream&)>& write,
                Streams streams);

int RunEncrypt(const std::string& settingsPath, const std::string& outputPath, bool force,
               Streams streams);
int RunDecrypt(const std::string& configPath, const std::string& outputPath, Streams streams);
// The starting settings that init writes: every member of the format, passing check.
std::string StartingSettings();
// Writes them to outputPath (standard output when empty or "-"), as a QNConfig.json when
// encrypt; an existing file is replaced only when force.
int RunInit(const std::string& outputPath, bool encrypt, bool force, Streams streams);

// The settings of a QNConfig.json (as decrypt writes them) or a plain settings document (as
// it is) on standard output, never in a file.
int RunView(const std::string& path, Streams streams);

// The QNConfig.json text that holds the settings encrypted; empty when they cannot be.
std::string EncryptedConfig(const std::string& settings);
// The settings that a load of a QNConfig.json decrypted; false, after saying why, when it
// holds no payload that decrypts with this build's key and IV.
bool DecryptedSettings(const std::string& configPath, const LoadReport& report,
                       std::string* settings, Streams streams);
struct CheckOptions {
    std::vector<std::string> paths;
    std::string format = "text";  // text, json or sarif
    std::string outputPath;       // empty for standard output
    bool colour = false;          // of the text report
    int maxWarnings = -1;         // more warnings than this fail the check; -1 for no limit
    bool warningsAsErrors = false;
    std::vector<std::string> disabled;  // rule identifiers, each also a comma list of them
    std::string severity = "note";      // the least severity reported: error, warning or note
    std::string basePath;               // SARIF locations relative to it, when not empty
    bool fix = false;  // mend the slips that have a fix in each file, then report what remains
};

// Checks every file and reports the findings of all: status 0 without errors (and without
// more warnings than allowed), 1 with them, 2 for bad usage or a file that cannot be read.
int RunCheck(const CheckOptions& options, Streams streams);
// The same for one file in format, the other options left as they are by default.
int RunCheck(const std::string& path, Streams streams, const std::string& format = "text");

struct PreviewOptions {
    std::string path;
    std::string hostPath;  // the host program whose product version composed addresses use
    std::string version;   // or the version itself
    std::string language;  // a language name, or
    std::string lcid;      // an LCID, decimal or 0x hexadecimal
    std::string link;      // a kind: "LinkProduct", "Product" or a number, or
    std::string custom;    // the name of a custom link
    bool hasCustom = false;
    std::string format = "text";  // text, json or html
    std::string outputPath;
};

int RunPreview(const PreviewOptions& options, Streams streams);
// The product version composed addresses carry, from options.version or options.hostPath, as
// preview reads it; the exit status, kExitSuccess once version is set.
int ProductVersion(const PreviewOptions& options, std::string* version, Streams streams);
// Opens what the library would open for options.lcid and options.link or options.custom.
int RunOpen(const PreviewOptions& options, Streams streams);
// The LCID table; lcid or name narrows it to the matching entries.
int RunLanguages(const std::string& lcid, const std::string& name, Streams streams);

}  // namespace tool

#endif  // VELMORA_TOOL_COMMANDS_H

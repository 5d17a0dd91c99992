#include "edit.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "check.h"
#include "files.h"
#include "findingsreport.h"
#include "jsondocument.h"
#include "loadedfile.h"
#include "public/settingsformat.h"

namespace tool {
namespace {

// The editor the author chose, as version control and crontab take it.
std::string ChosenEditor() {
    for (const char* szVariable : {"VISUAL", "EDITOR"}) {
        const char* szValue = std::getenv(szVariable);
        if (szValue != nullptr && *szValue != '\0') {
            return szValue;
        }
    }
    return DefaultEditor();
}

// Yes unless the answer begins with n; no at the end of input.
bool AskEditAgain(Streams streams) {
    streams.err << "edit again? [Y/n] " << std::flush;
    std::string strAnswer;
    if (!std::getline(std::cin, strAnswer)) {
        streams.err << "\n";
        return false;
    }
    const std::size_t posFirst = strAnswer.find_first_not_of(" \t\r");
    return posFirst == std::string::npos ||
           (strAnswer[posFirst] != 'n' && strAnswer[posFirst] != 'N');
}

}  // namespace

void PlainTextFile::RemoveLeftovers() const {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator entry(PathOf(m_directory), ec), end; !ec && entry != end;
         entry.increment(ec)) {
        if (entry->path() != PathOf(m_path)) {
            std::error_code ecEntry;
            fs::remove_all(entry->path(), ecEntry);
        }
    }
}

int RunEdit(const std::string& configPath, bool force, Streams streams) {
    const FileContent config = ReadTextFile(configPath);
    if (!config.ok) {
        streams.err << "velmora: " << config.error << "\n";
        return kExitFailure;
    }
    const LoadedFile file = LoadFile(config.content);
    if (file.kind == DocumentKind::Settings) {
        streams.err << "velmora: " << configPath << ": is no QNConfig.json (no "
                    << Quote(settingsformat::kPayload)
                    << " member): a plain settings document is edited with any editor, then "
                       "written with velmora encrypt\n";
        return kExitFailure;
    }
    std::string strOriginal;
    if (!DecryptedSettings(configPath, file.report, &strOriginal, streams)) {
        return kExitFailure;
    }
    PlainTextFile plain;
    std::string strError;
    if (!plain.Create("settings.json", strOriginal, &strError)) {
        streams.err << "velmora: " << strError << "\n";
        return kExitFailure;
    }
    const std::string strEditor = ChosenEditor();
    for (;;) {
        if (!plain.Edit(strEditor, &strError)) {
            streams.err << "velmora: " << strError << "; " << configPath << " is unchanged\n";
            return kExitFailure;
        }
        const FileContent edited = ReadTextFile(plain.Path());
        if (!edited.ok) {
            streams.err << "velmora: " << edited.error << "; " << configPath << " is unchanged\n";
            return kExitFailure;
        }
        if (edited.content == strOriginal) {
            streams.err << "velmora: " << configPath << ": no changes\n";
            return kExitSuccess;
        }
        const std::vector<Finding> findings = CheckSettings(edited.content);
        if (!findings.empty()) {
            streams.err << FormatFindings(configPath, findings);
        }
        if (HasErrors(findings) && !force) {
            if (StandardInputIsTerminal() && AskEditAgain(streams)) {
                continue;
            }
            streams.err << "velmora: " << configPath
                        << ": not saved because of its errors (--force saves it anyway)\n";
            return kExitFailure;
        }
        const std::string strConfig = EncryptedConfig(edited.content);
        if (strConfig.empty()) {
            streams.err << "velmora: " << configPath << ": the settings cannot be encrypted\n";
            return kExitFailure;
        }
        if (!WriteOutputFile(configPath, strConfig, &strError)) {
            streams.err << "velmora: " << strError << "\n";
            return kExitFailure;
        }
        return kExitSuccess;
    }
}

}  // namespace tool

/*
 * Turns an encrypted configuration file into plain text for an editor and back again. RunEdit
 * reads and decrypts the file, puts the text in a PlainTextFile and hands over to
 * EditAndWriteBack, which repeats editing, reading back, encrypting and checking until a round
 * ends in a save or a refusal. The bytes first read and the text first decrypted stay in memory
 * throughout: the one shows whether the file changed meanwhile, the other whether the author
 * changed anything. RunEdit removes the plain text last, unless a failed save has kept it.
 */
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
    // VISUAL goes before EDITOR, and a variable set to nothing counts as unset: an empty VISUAL
    // with EDITOR=nano gives nano.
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
    // Blanks and the carriage return of a CRLF line are skipped, so " No" stops while an empty
    // line or a lone "\r" means yes.
    const std::size_t posFirst = strAnswer.find_first_not_of(" \t\r");
    return posFirst == std::string::npos ||
           (strAnswer[posFirst] != 'n' && strAnswer[posFirst] != 'N');
}

}  // namespace

namespace {

// Edits until the settings are saved or the author gives up; the exit status.
int EditAndWriteBack(const std::string& configPath, const std::string& configBytes,
                     const std::string& original, bool force, PlainTextFile* plain,
                     Streams streams) {
    const std::string strEditor = ChosenEditor();
    std::string strError;
    for (;;) {
        if (!plain->Edit(strEditor, &strError)) {
            streams.err << "velmora: " << strError << "; " << configPath << " is unchanged\n";
            return kExitFailure;
        }
        std::string strEdited;
        if (!plain->ReadBack(&strEdited, &strError)) {
            streams.err << "velmora: " << strError << "; " << configPath << " is unchanged\n";
            return kExitFailure;
        }
        // Compared with the first decrypted text, not with the previous round: undoing every
        // change in a second round ends here, with success and nothing written.
        if (strEdited == original) {
            streams.err << "velmora: " << configPath << ": no changes\n";
            return kExitSuccess;
        }
        const std::string strConfig = EncryptedConfig(strEdited);
        // An empty result is how a failed encryption shows; it must not get as far as the write.
        if (strConfig.empty()) {
            streams.err << "velmora: " << configPath << ": the settings cannot be encrypted\n";
            return kExitFailure;
        }
        // Checked as the configuration file it becomes, so that each finding is labelled as
        // check labels it: at the payload, with its place in the settings.
        const std::vector<Finding> findings = CheckFile(strConfig).findings;
        if (!findings.empty()) {
            streams.err << FormatFindings(configPath, findings);
        }
        // Findings that are not errors have been printed but do not stop the save. Another round
        // opens the same temporary file, so the author goes on from the rejected text; a refusal
        // leaves that text to be removed by RunEdit.
        if (HasErrors(findings) && !force) {
            if (StandardInputIsTerminal() && AskEditAgain(streams)) {
                continue;
            }
            streams.err << "velmora: " << configPath
                        << ": not saved because of its errors (--force saves it anyway)\n";
            return kExitFailure;
        }
        // Another change made while the editor ran would be lost: only the bytes that were
        // decrypted are replaced.
        std::string strNow;
        const std::string strProblem = ReadRegularFile(configPath, kMaxInputSize, &strNow);
        if (!strProblem.empty() || strNow != configBytes) {
            streams.err << "velmora: " << configPath << ": "
                        << (strProblem.empty() ? std::string("changed") : strProblem)
                        << " since it was decrypted for this edit: not written, so that the "
                           "other change is not lost\n";
        } else if (WriteOutputFile(configPath, strConfig, &strError)) {
            return kExitSuccess;
        } else {
            streams.err << "velmora: " << strError << "\n";
        }
        // Reached when the file changed or could not be read again, and when the write failed.
        // Keep makes the object forget its directory, so the Remove that RunEdit calls next finds
        // nothing to delete and succeeds.
        streams.err << "velmora: the edited settings are kept in " << plain->Keep()
                    << " (only you may read it); remove it once they are saved\n";
        return kExitFailure;
    }
}

}  // namespace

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
    int iStatus = EditAndWriteBack(configPath, config.content, strOriginal, force, &plain, streams);
    // Plain text left on disk makes the command fail even when the edit was saved.
    if (!plain.Remove(&strError)) {
        streams.err << "velmora: " << strError << "\n";
        iStatus = kExitFailure;
    }
    return iStatus;
}

}  // namespace tool

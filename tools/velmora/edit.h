// velmora edit: the settings of a QNConfig.json in the author's editor, checked, and encrypted
// back in place only when they are sound and changed.
#ifndef VELMORA_TOOL_EDIT_H
#define VELMORA_TOOL_EDIT_H

#include <string>

#include "commands.h"

namespace tool {

// Decrypts the file into a private temporary file, runs the editor on it and, when the text
// has changed and has no errors (or force), writes it back encrypted the way -o writes. A
// plain settings document is refused: it needs no decrypting to be edited. The question
// "edit again?" is asked only when standard input is a terminal.
int RunEdit(const std::string& configPath, bool force, Streams streams);

// The plain text while it is edited: one file in a new directory that only the user may
// enter, in the user's temporary directory, never beside the configuration. The directory
// goes with everything in it when this does; on POSIX also when SIGINT or SIGTERM end the
// tool. Only one exists at a time.
class PlainTextFile {
public:
    PlainTextFile() = default;
    ~PlainTextFile();
    PlainTextFile(const PlainTextFile&) = delete;
    PlainTextFile& operator=(const PlainTextFile&) = delete;

    // Creates the directory and the file name in it holding content; false, with *error
    // saying why, when either cannot be made.
    bool Create(const std::string& name, const std::string& content, std::string* error);
    const std::string& Path() const { return m_path; }

    // Runs the editor command (words with arguments, as a shell splits them) with the file's
    // path as one more argument and waits for it; false, with *error saying why, when it
    // cannot be started or does not end with status 0. What else the editor left in the
    // directory (backup and swap files) is removed.
    bool Edit(const std::string& editor, std::string* error);

private:
    // Backup and swap files hold the plain text too: all but the file go.
    void RemoveLeftovers() const;
    void Remove();

    std::string m_directory;
    std::string m_path;
};

// The editor when neither VISUAL nor EDITOR names one.
std::string DefaultEditor();

bool StandardInputIsTerminal();

}  // namespace tool

#endif  // VELMORA_TOOL_EDIT_H

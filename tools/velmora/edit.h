// velmora edit: the settings of a QNConfig.json in the author's editor, checked, and encrypted
// back in place only when they are sound and changed.
#ifndef VELMORA_TOOL_EDIT_H
#define VELMORA_TOOL_EDIT_H

#include <memory>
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
// goes with everything in it when this does; on POSIX also when a signal ends the tool, and
// the tool reaches it only through a descriptor held from its creation. Only one exists at a
// time.
class PlainTextFile {
public:
    PlainTextFile();
    // Removes what Remove has not, saying nothing: call Remove to learn whether it went.
    ~PlainTextFile();
    PlainTextFile(const PlainTextFile&) = delete;
    PlainTextFile& operator=(const PlainTextFile&) = delete;

    // Creates the directory and the file name in it holding content; false, with *error
    // saying why, when either cannot be made. On POSIX a temporary directory that others may
    // write and that has no sticky bit is refused: anyone could replace the new directory.
    bool Create(const std::string& name, const std::string& content, std::string* error);
    const std::string& Path() const { return m_path; }

    // Runs the editor command (words with arguments, as a shell splits them) with the file's
    // path as one more argument and waits for it; false, with *error saying why, when it
    // cannot be started or does not end with status 0. What else the editor left in the
    // directory (backup and swap files) is removed.
    bool Edit(const std::string& editor, std::string* error);

    // The edited text, read from the directory that Create made; false, with *error naming
    // the file and saying why, when it cannot be read or the directory is no longer the one
    // made (another has taken its name).
    bool ReadBack(std::string* content, std::string* error);

    // The file stays where it is, private, when this goes, and no signal removes it: for an
    // edit that could not be saved. Its path.
    std::string Keep();

    // Removes the directory with all in it; false, with *error naming it and saying why, when
    // it does not go (something still writes into it).
    bool Remove(std::string* error);

private:
    // Backup and swap files hold the plain text too: all but the file go.
    void RemoveLeftovers();
    // Lets go of the directory: the handlers no longer remove it, the names are cleared.
    void Forget();

    // What the platform holds of the directory (on POSIX its descriptor and identity).
    struct Held;

    std::string m_directory;
    std::string m_name;
    std::string m_path;
    std::unique_ptr<Held> m_held;
};

// The editor when neither VISUAL nor EDITOR names one.
std::string DefaultEditor();

bool StandardInputIsTerminal();

}  // namespace tool

#endif  // VELMORA_TOOL_EDIT_H

// velmora view: the settings of a file as the library reads them, on standard output only, so
// that git's textconv and a pager show them without any file of them on the disk. A pipe gets
// the bytes as they are; a terminal gets them with their control characters escaped.
#include "commands.h"
#include "files.h"
#include "findingsreport.h"
#include "loadedfile.h"

namespace tool {

int RunView(const std::string& path, Streams streams) {
    const FileContent file = ReadTextFile(path);
    if (!file.ok) {
        streams.err << "velmora: " << file.error << "\n";
        return kExitFailure;
    }
    const LoadedFile loaded = LoadFile(file.content);
    if (loaded.kind == DocumentKind::Settings) {
        streams.out << ForStandardOutput(file.content);
        return streams.out.flush() ? kExitSuccess : kExitFailure;
    }
    std::string strSettings;
    if (!DecryptedSettings(path, loaded.report, &strSettings, streams)) {
        return kExitFailure;
    }
    streams.out << ForStandardOutput(strSettings);
    return streams.out.flush() ? kExitSuccess : kExitFailure;
}

}  // namespace tool

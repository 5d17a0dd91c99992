// velmora init: a starting point that names every member of the settings format with values
// that say what they are for, and that velmora check passes without a finding.
#include <filesystem>
#include <system_error>

#include "commands.h"
#include "files.h"

namespace tool {
namespace {

// JSON has no comments: each example value shows its member's use instead (a language of its
// own beside "Base", a custom link, an override, a page switched off).
constexpr char kStartingSettings[] = R"({
  "Domain": "https://www.example.com",
  "ProdutctIds": {
    "English": 1001,
    "German": 1002
  },
  "HomeForShow": {
    "Base": "https://www.example.com/start",
    "German": "https://www.example.com/de/start"
  },
  "Customs": [
    { "key": "Forum", "Parameter": "a=forum" }
  ],
  "Agent": {
    "Base": [
      { "key": "Buy", "address": "https://store.example.com/" }
    ],
    "German": [
      { "key": "Buy", "address": "https://store.example.com/de/" },
      { "key": "SUpport", "address": "Disable" }
    ]
  }
}
)";

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(PathOf(path), error).type() !=
           std::filesystem::file_type::not_found;
}

}  // namespace

std::string StartingSettings() {
    return kStartingSettings;
}

int RunInit(const std::string& outputPath, bool encrypt, bool force, Streams streams) {
    const std::string strContent = encrypt ? EncryptedConfig(kStartingSettings) : kStartingSettings;
    if (strContent.empty()) {
        streams.err << "velmora: init: the starting settings cannot be encrypted\n";
        return kExitFailure;
    }
    if (outputPath.empty() || IsStandardStream(outputPath)) {
        streams.out << strContent;
        return streams.out.flush() ? kExitSuccess : kExitFailure;
    }
    if (!force && Exists(outputPath)) {
        streams.err << "velmora: init: " << outputPath
                    << ": exists already and is left as it is (--force replaces it)\n";
        return kExitFailure;
    }
    // The author fills in settings of their own: a new file of them is the author's alone, as
    // decrypt -o writes one.
    std::string strError;
    if (!WriteOutputFile(outputPath, strContent, &strError, NewFileMode::OwnerOnly)) {
        streams.err << "velmora: " << strError << "\n";
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace tool

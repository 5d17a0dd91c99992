// velmora check --fix writes a mended file back with the mode it had.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtool.h"

namespace {

namespace fs = std::filesystem;

TEST(CheckFixPosix, KeepsTheFileMode) {
    const fs::path dir =
        fs::temp_directory_path() / ("velmora_fix_mode_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / "settings.json";
    for (const mode_t mode : {0640, 0604, 0755}) {
        SCOPED_TRACE(mode);
        std::ofstream(path, std::ios::binary)
            << "\xEF\xBB\xBF{\"Domain\": \"https://www.example.com\", \"ProdutctIds\": 1001,\n"
               " \"HomeForShow\": {\"Base\": \"https://www.example.com/start\"},}\n";
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        const tooltest::Outcome fixed = tooltest::Velmora({"check", "--fix", path.string()});
        EXPECT_EQ(fixed.status, 0) << fixed.out << fixed.err;
        EXPECT_NE(fixed.out.find(": fixed: removed the comma"), std::string::npos) << fixed.out;
        struct stat status = {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
    }
    fs::remove_all(dir);
}

}  // namespace

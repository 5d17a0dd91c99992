// velmora view and decrypt on a real terminal (script gives them one): the settings' control
// characters are shown escaped there, so an address cannot move the cursor or recolour the
// terminal; a pipe, which git's textconv reads, gets the bytes as they are.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "shelltool.h"
#include "support/tempdir.h"
#include "support/workedexample.h"

namespace {

using tooltest::ReadAll;
using tooltest::ShellQuote;

TEST(SettingsOnATerminal, ControlCharactersAreEscapedThereOnly) {
    testsupport::TempDir dir;
    const std::string strSettings =
        "{\"Domain\": \"https://a.example.com/\x1b[31mred\",\n\t\"ProdutctIds\": {\"English\": "
        "1}, \"HomeForShow\": {\"English\": \"\x07\"}}\n";
    dir.WriteFile("settings.json", strSettings);
    dir.WriteFile("QNConfig.json", testsupport::ConfigFile(strSettings));
    const std::string strShown = ShellQuote(dir.Path("shown").string());
    const std::string strEscaped =
        "{\"Domain\": \"https://a.example.com/\\x1B[31mred\",\n\t\"ProdutctIds\": {\"English\": "
        "1}, \"HomeForShow\": {\"English\": \"\\x07\"}}\n";
    for (const char* command : {"view", "decrypt"}) {
        for (const char* file : {"settings.json", "QNConfig.json"}) {
            if (std::string(command) == "decrypt" && std::string(file) == "settings.json") {
                continue;  // decrypt takes configuration files only
            }
            SCOPED_TRACE(std::string(command) + " " + file);
            const std::string strTool = ShellQuote(VELMORA_TOOL_PATH) + " " + command + " " +
                                        ShellQuote(dir.Path(file).string());
            ASSERT_EQ(std::system(("script -qec " + ShellQuote(strTool) +
                                   " /dev/null </dev/null >" + strShown)
                                      .c_str()),
                      0);
            // The terminal turns each line feed into CR LF.
            std::string strTerminal = ReadAll(dir.Path("shown"));
            for (std::size_t at = strTerminal.find("\r\n"); at != std::string::npos;
                 at = strTerminal.find("\r\n", at)) {
                strTerminal.erase(at, 1);
            }
            EXPECT_EQ(strTerminal, strEscaped);
            ASSERT_EQ(std::system((strTool + " </dev/null >" + strShown).c_str()), 0);
            EXPECT_EQ(ReadAll(dir.Path("shown")), strSettings);
        }
    }
}

}  // namespace

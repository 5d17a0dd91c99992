// What preview, diff and open print of hostile settings: nothing from a file reaches the
// terminal raw, and what they say is what the library does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "findingsreport.h"
#include "preview.h"
#include "public/textconversion.h"
#include "rapidjson/document.h"
#include "runtool.h"
#include "shopsettings.h"
#include "support/tempdir.h"

namespace {

using tooltest::Velmora;

// Settings whose names and addresses hold an ESC sequence and other control characters.
constexpr char kEscapeSettings[] = R"({
  "Domain": "https://www.shop.acme.test",
  "ProdutctIds": { "Eng\u001b[31mlish": 502, "German": 503 },
  "HomeForShow": { "Base": "https://www.shop.acme.test/\u001b[2J" },
  "Customs": [ { "key": "Fo\u001b]0;x\u0007rum", "Parameter": "a=\u009b1m" } ],
  "Agent": { "Base": [ { "key": "Buy", "address": "https://x.test/\u001b[31m\r" },
                       { "key": "Home", "address": "\u001b[31mno-scheme" } ] }
})";

// The harmless side of the diffs: it shares the domain and German's 503 with the settings above,
// so any control character in a diff comes from the other file or the command line.
constexpr char kPlainSettings[] = R"({
  "Domain": "https://www.shop.acme.test",
  "ProdutctIds": { "German": 503 }
})";

// The first byte that a terminal would take as control, or npos: C0 controls but the line
// feed, DEL, and the C1 controls in UTF-8.
std::size_t FirstControl(const std::string& text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Where char is signed, a byte from 0x80 up would be negative and pass for a C0 control in
        // the comparison below.
        const unsigned char ch = static_cast<unsigned char>(text[at]);
        // A tab or a carriage return counts as control too; just the line feed is let through.
        if ((ch < 0x20 && ch != '\n') || ch == 0x7F) {
            return at;
        }
        // UTF-8 writes U+0080 to U+009F as 0xC2 and a byte from 0x80 to 0x9F. So U+009B, the bytes
        // C2 9B, is reported, while U+00A9, the bytes C2 A9, is not. The length test keeps a
        // trailing 0xC2 from reading past the end.
        if (ch == 0xC2 && at + 1 < text.size() &&
            static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[at + 1]) < 0xA0) {
            return at;
        }
    }
    return std::string::npos;
}

// Runs each command on settings full of control characters and scans both streams. The exit status
// is left unchecked, since a refusal that quotes the name must be escaped just as well.
TEST(ToolViewsTest, NothingFromAFileReachesTheOutputRaw) {
    testsupport::TempDir dir;
    dir.WriteFile("hostile.json", kEscapeSettings);
    dir.WriteFile("plain.json", kPlainSettings);
    const std::string strHostile = dir.Path("hostile.json").u8string();
    const std::string strPlain = dir.Path("plain.json").u8string();
    const std::vector<std::vector<std::string>> kCommands = {
        {"preview", strHostile},
        {"preview", strHostile, "--format", "html"},
        {"preview", strHostile, "--lang", "Eng\x1b[31mlish"},
        {"diff", strPlain, strHostile},
        {"diff", strPlain, strHostile, "--format", "html"},
        {"diff", strHostile, strPlain},
        {"open", strHostile, "--lcid", "0x0409", "--link", "Home"},
    };
    for (const std::vector<std::string>& command : kCommands) {
        const tooltest::Outcome outcome = Velmora(command);
        const std::string strWhat = command[0] + " " + command.back();
        EXPECT_EQ(FirstControl(outcome.out), std::string::npos) << strWhat << "\n" << outcome.out;
        EXPECT_EQ(FirstControl(outcome.err), std::string::npos) << strWhat << "\n" << outcome.err;
        // Requires the four visible characters \x1B on one of the streams; otherwise a command
        // that dropped the text or printed nothing would pass the two scans above.
        EXPECT_NE((outcome.out + outcome.err).find("\\x1B"), std::string::npos)
            << strWhat << "\n"
            << outcome.out << outcome.err;
    }
}

}  // namespace

namespace {

// An unknown custom link is a warning and no failure: the preview still exits with 0 and the
// complaint goes to the error stream.
TEST(ToolViewsTest, WarnsOfACustomLinkTheSettingsDoNotDefine) {
    testsupport::TempDir dir;
    dir.WriteFile("shop.json", tooltest::kShopSettings);
    const std::string strShop = dir.Path("shop.json").u8string();
    struct Case {
        const char* name;
        std::string warning;  // empty: none
    };
    // The whole error text is compared, so an empty warning demands silence. In the address of the
    // unknown name, 502 is English's product id and nothing stands between the two ampersands,
    // where a defined link may have its parameter.
    const Case kCases[] = {
        {"Nope",
         "velmora: warning: the settings define no custom link \"Nope\"; for 0x0409 English the "
         "library opens https://www.shop.acme.test/go?pid=502&&v=\n"},
        {"Buy", ""},
        {"Forum", ""},
    };
    for (const Case& c : kCases) {
        const tooltest::Outcome outcome =
            Velmora({"preview", strShop, "--lcid", "0x0409", "--custom", c.name});
        EXPECT_EQ(outcome.status, 0) << c.name;
        EXPECT_EQ(outcome.err, c.warning) << c.name;
    }
}

}  // namespace

namespace {

// Edits the old settings in two places, one that changes a composed address and one that switches
// an override off, and looks for the complete table row of each.
TEST(ToolViewsTest, DiffPageTellsEachOutcomeAndMarksWhatChanges) {
    testsupport::TempDir dir;
    dir.WriteFile("old.json", tooltest::kShopSettings);
    std::string strNew = tooltest::kShopSettings;
    // Replaces the first 502 in the text. Here and below, a search that finds nothing returns
    // npos, and replace then throws, so the test cannot go on with unchanged settings.
    strNew.replace(strNew.find("502"), 3, "503");
    // The 32 characters are the 30 of the address and its two quotes, so the whole JSON string
    // becomes "Disable".
    strNew.replace(strNew.find("\"https://www.shop.acme.test/buy\""), 32, "\"Disable\"");
    dir.WriteFile("new.json", strNew);
    const tooltest::Outcome outcome =
        Velmora({"diff", dir.Path("old.json").u8string(), dir.Path("new.json").u8string(),
                 "--format", "html"});
    // For diff, status 1 tells that the two files differ; it is no error here.
    EXPECT_EQ(outcome.status, 1);
    // The mark wraps just the differing digit, 2 against 3 in 502 and 503, and appears in the
    // visible text alone: the href must keep the whole address, with each ampersand written as
    // &amp;.
    const char* const kRows[] = {
        // A composed address whose product id changes: the digit that differs marked.
        "<tr><th>English</th><th>LinkProduct</th><td class=\"composed\"><span "
        "class=\"tag\">composed</span> <a "
        "href=\"https://www.shop.acme.test/go?pid=502&amp;a=dp&amp;v=\">https://"
        "www.shop.acme.test/go?pid=50<mark>2</mark>&amp;a=dp&amp;v=</a></td><td "
        "class=\"composed\"><span class=\"tag\">composed</span> <a "
        "href=\"https://www.shop.acme.test/go?pid=503&amp;a=dp&amp;v=\">https://"
        "www.shop.acme.test/go?pid=50<mark>3</mark>&amp;a=dp&amp;v=</a></td></tr>\n",
        // An override switched off.
        "<tr><th>English</th><th>LinkBuy</th><td class=\"override\"><span "
        "class=\"tag\">override</span> <a "
        "href=\"https://www.shop.acme.test/buy\">https://www.shop.acme.test/buy</a></td><td "
        "class=\"disabled\">disabled</td></tr>\n",
    };
    for (const char* row : kRows) {
        EXPECT_NE(outcome.out.find(row), std::string::npos) << row << "\n" << outcome.out;
    }
}

}  // namespace

namespace {

// Adds an English start page beside the Base one and checks that each format shows English its own
// and the other languages the Base entry.
TEST(ToolViewsTest, PreviewShowsTheStartPageOfEachLanguage) {
    testsupport::TempDir dir;
    std::string strSettings = tooltest::kShopSettings;
    // The 42 characters are the 8 of "Base": with its space and the 34 of the quoted address. The
    // new value holds markup, so the formats must differ in how they escape it.
    strSettings.replace(
        strSettings.find("\"Base\": \"https://www.shop.acme.test/start\""), 42,
        "\"Base\": \"https://www.shop.acme.test/start\", \"English\": \"<b>en</b>\"");
    dir.WriteFile("shop.json", strSettings);
    const std::string strShop = dir.Path("shop.json").u8string();
    struct Case {
        const char* format;
        std::vector<std::string> shown;
    };
    // Text output keeps <b> as it is, whereas the page must turn the angle brackets and the quotes
    // into entities, or the setting would become part of its markup.
    const Case kCases[] = {
        {"text",
         {"English: product id 502; SetLanguage(0x0409) selects it\n  HomeForShow: \"<b>en</b>\"\n",
          "the \"Base\" entries; SetLanguage refuses such a language, as it has no product id\n"
          "  HomeForShow: \"https://www.shop.acme.test/start\"\n"}},
        {"html",
         {"SetLanguage(0x0409) selects it<br>HomeForShow: "
          "&quot;&lt;b&gt;en&lt;/b&gt;&quot;</small>",
          "<br>HomeForShow: &quot;https://www.shop.acme.test/start&quot;</small>"}},
    };
    for (const Case& c : kCases) {
        const tooltest::Outcome outcome =
            Velmora({"preview", strShop, "--link", "Buy", "--format", c.format});
        EXPECT_EQ(outcome.status, 0);
        for (const std::string& shown : c.shown) {
            EXPECT_NE(outcome.out.find(shown), std::string::npos) << shown << "\n" << outcome.out;
        }
    }
    // JSON is parsed instead of searched, so that its values are compared after unescaping and its
    // spacing does not matter.
    const tooltest::Outcome json =
        Velmora({"preview", strShop, "--link", "Buy", "--format", "json"});
    rapidjson::Document document;
    // The flag makes the parse fail on text that is not well-formed UTF-8 as well. It must be an
    // ASSERT, because the lines below index into the document.
    ASSERT_FALSE(
        document.Parse<rapidjson::kParseValidateEncodingFlag>(json.out.c_str(), json.out.size())
            .HasParseError())
        << json.out;
    const rapidjson::Value& homes = document["homeForShow"];
    // Must hold before homes[0] and homes[1] are read, since RapidJSON does not report an index
    // out of range as an ordinary failure.
    ASSERT_EQ(homes.Size(), 2u);
    EXPECT_STREQ(homes[0]["languageName"].GetString(), "English");
    EXPECT_STREQ(homes[0]["text"].GetString(), "<b>en</b>");
    EXPECT_STREQ(homes[1]["language"].GetString(), "(other languages)");
    EXPECT_STREQ(homes[1]["text"].GetString(), "https://www.shop.acme.test/start");
}

}  // namespace

namespace {

// An override whose address is not UTF-8 and holds a line separator.
constexpr char kIllFormedSettings[] =
    "{\"Domain\": \"https://www.shop.acme.test\", \"ProdutctIds\": {\"English\": 502},"
    " \"HomeForShow\": {\"Base\": \"\"}, \"Agent\": {\"Base\": [{\"key\": \"Buy\","
    " \"address\": \"https://x.example/\xff\xfe/\xe2\x80\xa8\"}]}}";
// Must stay the same bytes as the address in the settings above. 0xFF and 0xFE never occur in
// well-formed UTF-8, and E2 80 A8 is the line separator U+2028.
constexpr char kIllFormedAddress[] = "https://x.example/\xff\xfe/\xe2\x80\xa8";

// The expected address comes from a round trip through UTF-16 with the library's own functions, so
// the test holds no guess of what the ill-formed bytes turn into.
TEST(ToolViewsTest, PreviewShowsTheAddressTheOpenerReceives) {
    testsupport::TempDir dir;
    dir.WriteFile("bad.json", kIllFormedSettings);
    const std::string strBad = dir.Path("bad.json").u8string();
    // The library's own conversion is the oracle of what the opener receives.
    const std::string strOpened = WideToUtf8(Utf8ToWide(kIllFormedAddress));
    // If the conversion left the address unchanged, the output would look alike with and without
    // it, and the test would prove nothing.
    ASSERT_NE(strOpened, kIllFormedAddress);
    // The expectation goes through the escaping that fits the format: TerminalSafe here for text,
    // HtmlText below for the page.
    const std::string strShown = tool::TerminalSafe(strOpened);
    const std::string strNote = tool::kConvertedNote;
    struct Case {
        const char* format;
        std::string shown;
    };
    // The note must directly follow the address. The text row is matched with its column spacing
    // and line end, so a change to the layout has to be made here too.
    const Case kCases[] = {
        {"text", "  LinkBuy  override   " + strShown + " " + strNote + "\n"},
        {"html", "<span class=\"tag\">override</span> " + tool::HtmlText(strOpened) + " " +
                     tool::HtmlText(strNote)},
    };
    for (const Case& c : kCases) {
        const tooltest::Outcome outcome =
            Velmora({"preview", strBad, "--lcid", "0x0409", "--link", "Buy", "--format", c.format});
        EXPECT_NE(outcome.out.find(c.shown), std::string::npos) << c.shown << "\n" << outcome.out;
    }
    const tooltest::Outcome json =
        Velmora({"preview", strBad, "--lcid", "0x0409", "--link", "Buy", "--format", "json"});
    rapidjson::Document document;
    // The settings hold bytes that are not UTF-8, yet the JSON must pass the encoding check: the
    // converted address belongs in it, not the file's bytes.
    ASSERT_FALSE(
        document.Parse<rapidjson::kParseValidateEncodingFlag>(json.out.c_str(), json.out.size())
            .HasParseError())
        << json.out;
    const rapidjson::Value& row = document["rows"][0];
    // Taking the length from the value compares the whole string, even past a NUL, where GetString
    // alone would end.
    EXPECT_EQ(std::string(row["address"].GetString(), row["address"].GetStringLength()), strOpened);
    EXPECT_TRUE(row["addressConverted"].GetBool());
}

}  // namespace

namespace {

// Checks that open accepts a language by name or by number, and that an empty option value is
// refused instead of being treated as if the option were absent.
TEST(ToolViewsTest, OpenTakesPreviewsSelectionAndNoEmptyOne) {
    testsupport::TempDir dir;
    std::string strSettings = tooltest::kShopSettings;
    // Buy is switched off so that the two successful rows end in "nothing opens" and the test
    // launches no address on the machine that runs it.
    strSettings.replace(strSettings.find("\"https://www.shop.acme.test/buy\""), 32, "\"Disable\"");
    dir.WriteFile("shop.json", strSettings);
    const std::string strShop = dir.Path("shop.json").u8string();
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;  // its start
    };
    // The first line echoes how the language was chosen: --lang gives "English:", --lcid gives
    // "0x0409 English:". The rows with an empty value expect status 2 from open, preview and diff
    // alike.
    const Case kCases[] = {
        {{"open", strShop, "--lang", "English", "--link", "Buy"},
         0,
         "English: SetLanguage(0x0409) selects it\nnothing opens"},
        {{"open", strShop, "--lcid", "0x0409", "--link", "Buy", "--version", "2.5.14"},
         0,
         "0x0409 English: SetLanguage(0x0409) selects it\nnothing opens"},
        {{"open", strShop, "--lcid", "", "--link", "Buy"}, 2, ""},
        {{"open", strShop, "--lang", "", "--link", "Buy"}, 2, ""},
        {{"open", strShop, "--lcid", "0x0409", "--link", "Buy", "--host", ""}, 2, ""},
        {{"preview", strShop, "--lcid", ""}, 2, ""},
        {{"preview", strShop, "--lang", ""}, 2, ""},
        {{"preview", strShop, "--version", ""}, 2, ""},
        {{"diff", strShop, strShop, "--lcid", ""}, 2, ""},
        {{"diff", strShop, strShop, "--host", ""}, 2, ""},
    };
    // A language is what a host's call names; CLI11 says so.
    EXPECT_EQ(Velmora({"open", strShop, "--link", "Buy"}).status, 2);
    for (const Case& c : kCases) {
        const tooltest::Outcome outcome = Velmora(c.arguments);
        const std::string strWhat = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << strWhat << "\n" << outcome.err;
        // Just the start is compared. For a row with an empty expectation this holds whatever was
        // printed, so those rows rest on the status and the error text.
        EXPECT_EQ(outcome.out.substr(0, c.out.size()), c.out) << strWhat;
        // Holds the refusals to the common prefix without fixing their wording.
        if (c.status == 2) {
            EXPECT_EQ(outcome.err.rfind("velmora: ", 0), 0u) << strWhat << "\n" << outcome.err;
        }
    }
}

// Searches each command's help for words it must contain, then for two phrases that must not be
// there.
TEST(ToolViewsTest, HelpNamesEveryOptionAndTellsTheTruth) {
    struct Case {
        const char* command;
        std::vector<std::string> said;
    };
    // Besides the option names, the lists hold words about behaviour, such as the 3 seconds open
    // waits, so a change to that help text has to be matched here.
    const Case kCases[] = {
        {"preview",
         {"--lcid", "--lang", "--link", "--custom", "--host", "--version", "--format", "--output",
          "ELF file", "HomeForShow", "UTF-16", "escaped", "Exit status"}},
        {"open",
         {"--lcid", "--lang", "--link", "--custom", "--host", "--version", "ELF file",
          "waits up to 3 seconds", "UTF-16", "escaped", "Exit status"}},
        {"diff", {"--host", "--version", "--format", "--output", "ELF file", "Exit status"}},
    };
    for (const Case& c : kCases) {
        const tooltest::Outcome outcome = Velmora({c.command, "--help"});
        EXPECT_EQ(outcome.status, 0);
        for (const std::string& said : c.said) {
            EXPECT_NE(outcome.out.find(said), std::string::npos) << c.command << ": " << said;
        }
        // These two phrases must stay out of the help of all three commands, so rewording it must
        // not bring them back.
        EXPECT_EQ(outcome.out.find("a Windows executable whose"), std::string::npos) << c.command;
        EXPECT_EQ(outcome.out.find("Opens an address exactly"), std::string::npos) << c.command;
    }
}

}  // namespace

/*
 * Turns an argument list into one run of a command: RunCommandLine declares the commands and their
 * options to CLI11, parses, makes some checks of its own and passes the filled options to a Run
 * function, whose status it returns. CLI11 writes the values into locals of RunCommandLine, so
 * declaration, parse and dispatch have to stay in one call. When the parse throws, help and
 * version texts count as success; otherwise ReportUnknownName looks for an unknown name first, and
 * UsageComplaint rewords the parser's message if there is none. The help command builds a new
 * argument list and enters RunCommandLine again.
 */
#include "cli.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "CLI/CLI.hpp"
#include "commands.h"
#include "diff.h"
#include "edit.h"
#include "files.h"
#include "jsondocument.h"
#include "terminal.h"
#include "textmatch.h"

namespace tool {
namespace {

// " (did you mean "NAME"?)" for the name that text looks like, else nothing.
std::string Suggestion(const std::string& text, const std::vector<std::string>& names) {
    // The text begins with a space and closes its own bracket, so a caller can append it straight
    // after a quoted name; without a lookalike it is empty and the complaint ends at that name.
    const std::string strName = FindLookalike(text, names);
    return strName.empty() ? std::string() : " (did you mean " + Quote(strName) + "?)";
}

// The option names of a command as they are typed, --name and -n, those of its groups too.
void AddOptionNames(const CLI::App& command, std::vector<std::string>* names) {
    // CLI11 keeps the names without their dashes. They are put back here because ReportUnknownName
    // compares the list with arguments as typed: output and o become --output and -o.
    for (const CLI::Option* option : command.get_options()) {
        for (const std::string& name : option->get_lnames()) {
            names->push_back("--" + name);
        }
        for (const std::string& name : option->get_snames()) {
            names->push_back("-" + name);
        }
    }
    // CLI11 holds an option group as a subcommand of its parent, and an empty filter lists those
    // too. open moves --lcid, --lang, --link and --custom into groups, so without this recursion
    // they could be called unknown. Real subcommands fail the cast and are passed over. A name
    // collected twice does no harm, as the list is only searched.
    for (const CLI::App* group : command.get_subcommands({})) {
        if (dynamic_cast<const CLI::Option_group*>(group) != nullptr) {
            AddOptionNames(*group, names);
        }
    }
}

// An argument that can only be meant as an option: a dash and a letter, or two dashes. Values
// such as -7 or - are left to the parser.
bool LooksLikeOption(const std::string& argument) {
    // A lone dash is too short to count, and -7 has a digit after its dash. The bare -- does
    // count, so a caller that gives it a meaning of its own has to test for it before asking here.
    if (argument.size() < 2 || argument[0] != '-') {
        return false;
    }
    const char ch = argument[1];
    return ch == '-' || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// Names the first command or option that the tool does not know, with the known one it looks
// like; false when every name is known and the parser's own complaint says what is wrong.
bool ReportUnknownName(const CLI::App& app, int argc, const char* const* argv, std::ostream& err) {
    std::vector<std::string> commands;
    for (const CLI::App* command : app.get_subcommands({})) {
        commands.push_back(command->get_name());
    }
    const CLI::App* command = &app;
    int first = 1;
    // A first argument that is not an option is taken for a command. In velmora --formt the scan
    // starts at 1 against the tool's own options; in velmora check --formt it starts at 2 against
    // those of check.
    if (argc > 1 && !LooksLikeOption(argv[1]) && std::string(argv[1]) != "--") {
        const std::string strCommand = argv[1];
        const auto found = std::find(commands.begin(), commands.end(), strCommand);
        if (found == commands.end()) {
            err << "velmora: unknown command " << Quote(strCommand)
                << Suggestion(strCommand, commands) << "\n";
            return true;
        }
        command = app.get_subcommand(strCommand);
        first = 2;
    }
    std::vector<std::string> names;
    AddOptionNames(*command, &names);
    for (int i = first; i < argc; ++i) {
        const std::string strArgument = argv[i];
        // After -- the rest is positional, so a file named --force there is no option.
        if (strArgument == "--") {
            break;
        }
        if (!LooksLikeOption(strArgument)) {
            continue;
        }
        // --name=value and -nvalue name the option by their first part.
        const std::string strName = strArgument[1] == '-'
                                        ? strArgument.substr(0, strArgument.find('='))
                                        : strArgument.substr(0, 2);
        // For --format=xml the name is --format; without an = find returns npos and substr keeps
        // the whole argument. For -oout.json it is -o. A name in the list is skipped even if its
        // value is what the parser refused: that complaint is left to UsageComplaint.
        if (std::find(names.begin(), names.end(), strName) != names.end()) {
            continue;
        }
        // Every one-letter option is one slip from every other: only long names are suggested.
        const bool bLong = strName.size() > 2;
        err << "velmora: " << (command == &app ? std::string() : command->get_name() + ": ")
            << "unknown option " << Quote(strName)
            << (bLong ? Suggestion(strName, names) : std::string()) << "\n";
        return true;
    }
    return false;
}

// The command whose arguments the parser read: the first argument when it names one.
const CLI::App* ParsedCommand(const CLI::App& app, int argc, const char* const* argv) {
    if (argc < 2 || LooksLikeOption(argv[1])) {
        return nullptr;
    }
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->get_name() == argv[1]) {
            return command;
        }
    }
    return nullptr;
}

// The parser's complaint as one line that, as every complaint of the tool, starts with the
// tool's name (and the command's), and says where the usage is told.
std::string UsageComplaint(const CLI::App& app, int argc, const char* const* argv,
                           const CLI::ParseError& error) {
    const CLI::App* command = ParsedCommand(app, argc, argv);
    // A bare velmora fails because a subcommand is required, and gets a sentence of its own.
    // velmora check without a FILE raises the same exception type but has a command, so it goes on
    // to the general wording.
    if (command == nullptr && dynamic_cast<const CLI::RequiredError*>(&error) != nullptr &&
        argc < 2) {
        return "velmora: a command is required; velmora help lists them";
    }
    std::string strWhat = error.what();
    // "The following argument was not expected" reads on after the prefix in lower case; names
    // such as FILE or --lcid keep their case.
    if (strWhat.size() > 1 && std::isupper(static_cast<unsigned char>(strWhat[0])) &&
        std::islower(static_cast<unsigned char>(strWhat[1]))) {
        strWhat[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(strWhat[0])));
    }
    const std::string strCommand = command == nullptr ? std::string() : command->get_name();
    return "velmora: " + (strCommand.empty() ? std::string() : strCommand + ": ") + strWhat +
           "; velmora help" + (strCommand.empty() ? std::string() : " " + strCommand) +
           " tells the usage";
}

// A count of 0 or more, said in words rather than as a range up to the largest double.
CLI::Validator WarningCount() {
    // A CLI11 validator returns an empty string to accept a value, and the message to show to
    // refuse it.
    return CLI::Validator(
        [](const std::string& text) {
            // Nine digits allow at most 999999999, which fits a 32-bit int, so the length test
            // takes the place of an overflow test. A minus sign is no digit, so -1 is refused
            // here; RunCheck reads a negative limit as none at all.
            return !text.empty() && text.size() <= 9 &&
                           text.find_first_not_of("0123456789") == std::string::npos
                       ? std::string()
                       : Quote(text) + " is no count of warnings (a whole number, 0 or more)";
        },
        "COUNT");
}

// velmora help [COMMAND] prints what velmora [COMMAND] --help prints: the very same parse.
int RunHelp(const CLI::App& app, const std::string& topic, Streams streams) {
    std::vector<std::string> commands;
    for (const CLI::App* command : app.get_subcommands({})) {
        commands.push_back(command->get_name());
    }
    if (!topic.empty() && std::find(commands.begin(), commands.end(), topic) == commands.end()) {
        streams.err << "velmora: help: no command is called " << Quote(topic)
                    << Suggestion(topic, commands) << "\n";
        return kExitUsage;
    }
    // The list holds pointers, not copies: topic is the caller's string and outlives the nested
    // call. The first element takes the place of the program name, which the parser does not read
    // as an argument.
    std::vector<const char*> arguments = {"velmora"};
    if (!topic.empty()) {
        arguments.push_back(topic.c_str());
    }
    // The parse ends with CLI11's help exception, which RunCommandLine turns into kExitSuccess
    // before a command is dispatched. So velmora help help becomes velmora help --help and does
    // not come back here.
    arguments.push_back("--help");
    return RunCommandLine(static_cast<int>(arguments.size()), arguments.data(), streams);
}

constexpr char kHostHelp[] =
    "the host program whose product version composed addresses carry: a Windows executable's "
    "version resource or, on Linux, an ELF file's package-metadata note";

// What preview and open say of the addresses they show.
constexpr char kShownFooter[] =
    "Each address is shown as the opener receives it: through the library's UTF-8 to UTF-16\n"
    "conversion, which turns bytes that are not UTF-8 into U+FFFD and U+2028 into a line feed;\n"
    "an address it changes is said to be. Text from the file has its control characters\n"
    "escaped (\\x1B, \\u{2028}).";

// The language, link and version options of preview and open; open needs one language and one
// link, as a host's call names them.
void AddPreviewSelection(CLI::App* command, PreviewOptions* options, bool required) {
    // CLI11 keeps the addresses of these members and writes to them during the parse, so *options
    // has to live at the same address until then.
    CLI::Option* lcid =
        command->add_option("--lcid", options->lcid, "the host's LCID, such as 0x0407 or 1031");
    CLI::Option* language =
        command->add_option("--lang", options->language, "a language name, such as German");
    CLI::Option* link =
        command->add_option("--link", options->link,
                            "a link kind: LinkProduct or Product, a number 0 to 9, or LinkCustom");
    CLI::Option* custom = command->add_option("--custom", options->custom, "a custom link's name");
    CLI::Option* host = command->add_option("--host", options->hostPath, kHostHelp);
    CLI::Option* version = command->add_option(
        "--version", options->version,
        "the host's product version as its version resource shows it: one to four "
        "dotted numbers such as 2.5.14.301, of which addresses carry the first three");
    // CLI11 applies an exclusion in both directions, so one call for each pair is enough, in
    // whatever order the two are typed. MakeRequest relies on it: given both an LCID and a
    // language, it would take the LCID without a word.
    link->excludes(custom);
    lcid->excludes(language);
    host->excludes(version);
    if (required) {
        // Adding an existing option to a group moves it there; its target and exclusions stay.
        // require_option(1) means exactly one of the group, so open without a language or without
        // a link already fails in the parse, before RunOpen takes the first language and the first
        // link of its preview.
        CLI::Option_group* which = command->add_option_group("language");
        which->add_option(lcid);
        which->add_option(language);
        which->require_option(1);
        CLI::Option_group* what = command->add_option_group("link");
        what->add_option(link);
        what->add_option(custom);
        what->require_option(1);
    }
}

// An empty value of an option that selects would otherwise mean no selection without a word.
bool ReportEmptySelection(const CLI::App& command, const PreviewOptions& options,
                          std::ostream& err) {
    const struct {
        const char* name;
        const std::string& value;
        const char* what;
    } kSelections[] = {
        {"--lcid", options.lcid, "is no LCID (a number such as 0x0407 or 1031)"},
        {"--lang", options.language, "is no language name"},
        {"--version", options.version, "is no product version"},
        {"--host", options.hostPath, "names no file"},
    };
    for (const auto& selection : kSelections) {
        // One table serves three commands: diff has no --lcid or --lang, and for those the lookup
        // gives null instead of throwing.
        const CLI::Option* option = command.get_option_no_throw(selection.name);
        // MakeRequest reads an empty string as an option not given, so the count is what tells
        // --lang "" from no --lang.
        if (option != nullptr && option->count() > 0 && selection.value.empty()) {
            err << "velmora: " << command.get_name() << ": " << selection.name << ": \"\" "
                << selection.what << "\n";
            return true;
        }
    }
    return false;
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, Streams streams) {
    CLI::App app{"Writes, reads, checks and previews QNConfig.json files.", "velmora"};
    // Exactly one command per run. The dispatch at the end depends on it: its last return has no
    // test of its own.
    app.require_subcommand(1);
    // Paths such as /tmp/QNConfig.json are arguments, not Windows-style options; subcommands
    // inherit this.
    app.allow_windows_style_options(false);
    // VELMORA_VERSION has to be a string literal, as it is joined to the literal beside it. This
    // --version ends the parse with an exception of exit code 0; the --version of preview, open
    // and diff is a separate option that takes a value.
    app.set_version_flag("--version", "velmora " VELMORA_VERSION, "prints the tool's version");

    // Shared by several commands, which is possible since one command runs per call: strInput
    // takes the file that encrypt, decrypt, view and edit read, and bForce the --force of encrypt,
    // init and edit.
    std::string strInput;
    std::string strOutput;
    bool bForce = false;
    // What -o needs, on every command that has it.
    const std::string strOutputFooter =
        "-o replaces a file whole: it writes a new file beside it (mode 600 until it has the\n"
        "file's mode) and renames it over the file, so it needs to write the file's directory,\n"
        "not only the file. A device or FIFO is written in place.";
    CLI::App* encrypt = app.add_subcommand(
        "encrypt", "Checks a settings document and writes the QNConfig.json that holds it");
    encrypt->add_option("SETTINGS", strInput, "the plain settings document")->required();
    encrypt->add_option("-o,--output", strOutput, "the QNConfig.json to write (else stdout)");
    encrypt->add_flag("--force", bForce, "encrypt even a document with errors");
    encrypt->footer(strOutputFooter);

    CLI::App* decrypt =
        app.add_subcommand("decrypt", "Writes the settings text of a QNConfig.json exactly");
    decrypt->add_option("CONFIG", strInput, "the QNConfig.json")->required();
    decrypt->add_option("-o,--output", strOutput, "the settings file to write (else stdout)");
    decrypt->footer(strOutputFooter);

    bool bEncrypt = false;
    CLI::App* init = app.add_subcommand(
        "init", "Writes starting settings that name every member, for velmora check to pass");
    init->add_option("FILE", strOutput, "the file to write (else stdout)");
    init->add_flag("--encrypt", bEncrypt, "write a QNConfig.json that holds them encrypted");
    init->add_flag("--force", bForce, "replace FILE when it exists");
    init->footer(
        "The members, each with an example value:\n"
        "  Domain       the start of every composed address (required)\n"
        "  ProdutctIds  language -> product id, spelled so; 0 or missing means none, and\n"
        "               SetLanguage refuses a language without one\n"
        "  HomeForShow  language or \"Base\" (every other language) -> the start page\n"
        "               (required)\n"
        "  Customs      custom links: {\"key\": name, \"Parameter\": its action parameter}\n"
        "  Agent        language or \"Base\" -> overrides {\"key\": link key or custom name,\n"
        "               \"address\": a full https:// address, or exactly Disable for none}\n"
        "Language names are the English ones Windows reports (velmora languages lists them);\n"
        "the support page's key is SUpport. FILE is never replaced without --force; a new\n"
        "FILE is mode 600, as the settings it will hold are a secret.");

    CLI::App* view = app.add_subcommand(
        "view", "Prints the settings of a QNConfig.json, or a settings document as it is");
    view->add_option("FILE", strInput, "a QNConfig.json or a settings document")->required();
    view->footer(
        "Nothing is written but standard output: no temporary file holds the settings. As git's\n"
        "textconv, it shows what a commit changes in an encrypted file:\n"
        "  git config diff.velmora.textconv \"velmora view\"\n"
        "  echo 'QNConfig.json diff=velmora' >> .gitattributes");

    CheckOptions checkOptions;
    // The word stays a string until the dispatch, where it becomes the colour setting in
    // checkOptions: auto depends on --output, which may come later on the command line.
    std::string strColour = "auto";
    CLI::App* check = app.add_subcommand(
        "check", "Reports every trap of QNConfig.json files or plain settings documents");
    check->add_option("FILE", checkOptions.paths, "QNConfig.json files or settings documents")
        ->required();
    check->add_option("--format", checkOptions.format, "text, json or sarif")
        ->check(CLI::IsMember({"text", "json", "sarif"}));
    check->add_option("-o,--output", checkOptions.outputPath, "the file to write (else stdout)");
    check
        ->add_option("--color", strColour,
                     "auto (on a terminal, unless NO_COLOR is set), always or never")
        ->check(CLI::IsMember({"auto", "always", "never"}));
    // The values collect in a list, and such an option would otherwise go on taking arguments.
    // With one value per --disable, the last word of velmora check --disable RULE a.json is still
    // a FILE.
    check
        ->add_option("--disable", checkOptions.disabled,
                     "a rule not to report, or a comma list of them; repeatable")
        ->allow_extra_args(false);
    check
        ->add_option("--severity", checkOptions.severity,
                     "report only findings at or above it: error, warning or note")
        ->check(CLI::IsMember({"error", "warning", "note"}));
    check
        ->add_option("--max-warnings", checkOptions.maxWarnings,
                     "fail (status 1) with more warnings than this")
        ->check(WarningCount());
    check->add_flag("--warnings-as-errors", checkOptions.warningsAsErrors,
                    "fail (status 1) on any warning");
    check->add_option("--base", checkOptions.basePath,
                      "the repository root: SARIF locations relative to it (uriBaseId SRCROOT)");
    check->add_flag("--fix", checkOptions.fix,
                    "mend the mechanical slips in each file first (a byte-order mark, trailing "
                    "commas, a member name's letter case, a misspelled \"Disable\"), then report "
                    "what remains");
    check->footer(
        "Each finding is FILE:LINE:COLUMN: error|warning: message [rule], then its source line\n"
        "and a caret under the column; a finding inside the encrypted payload shows the line of\n"
        "the decrypted settings. Each rule is described, with an example, in rules.md, which\n"
        "is installed with the tool and which SARIF logs link to: " VELMORA_RULES_URI
        "\n"
        "Exit status: 0 when no file has errors (warnings alone do not fail, unless\n"
        "--warnings-as-errors or more of them than --max-warnings), 1 with errors, 2 for bad\n"
        "usage or a file that cannot be read (the other files are still checked and reported;\n"
        "a SARIF log then tells the failure as a tool execution notification).\n"
        "--fix writes each mended file back as -o writes (keeping its mode), the settings of a\n"
        "QNConfig.json encrypted again as edit writes them, and prints a line per mend,\n"
        "FILE:LINE:COLUMN: fixed: what [rule]; a file with any other JSON syntax error is left\n"
        "as it is. The exit status tells what remains.");

    PreviewOptions preview;
    CLI::App* previewCommand = app.add_subcommand(
        "preview", "Shows the address the library opens for each language and link");
    previewCommand->add_option("FILE", preview.path, "a QNConfig.json or a settings document")
        ->required();
    AddPreviewSelection(previewCommand, &preview, false);
    previewCommand->add_option("--format", preview.format, "text, json or html")
        ->check(CLI::IsMember({"text", "json", "html"}));
    previewCommand->add_option("-o,--output", preview.outputPath,
                               "the file to write (else stdout)");
    previewCommand->footer(
        "Without --lcid or --lang: every language the settings name, then the other languages;\n"
        "without --link or --custom: every built-in link, then every custom link the settings\n"
        "name. For each language its product id, how a host selects it and its HomeForShow\n"
        "text; for each link what the library does: a composed address, an override opened\n"
        "unchanged, or nothing. A custom link the settings do not define is warned of.\n" +
        std::string(kShownFooter) +
        "\nhtml is one self-contained page without scripts; only http and https addresses are\n"
        "links on it. Exit status: 0, 1 when the file cannot be read or the output written, 2\n"
        "for bad usage.\n" +
        strOutputFooter);

    PreviewOptions open;
    CLI::App* openCommand = app.add_subcommand(
        "open", "Hands the address the library would open to the system's opener");
    openCommand->add_option("FILE", open.path, "a QNConfig.json or a settings document")
        ->required();
    AddPreviewSelection(openCommand, &open, true);
    openCommand->footer(
        "Hands the address the library opens for one language (--lcid or --lang) and one link\n"
        "(--link or --custom) to the system's opener as the library does: without a shell, the\n"
        "address as one argument; one starting with \"-\" is refused. On Linux and macOS the\n"
        "opener is xdg-open or open, and the tool waits up to 3 seconds for its exit status:\n"
        "one still running then is reported as started. On Windows the shell reports only that\n"
        "it started.\n" +
        std::string(kShownFooter) +
        "\nExit status: 0 when the address was handed over or nothing opens, 1 when the opener\n"
        "could not be started or reported a failure, the address has no scheme, or the file\n"
        "cannot be read, 2 for bad usage.");

    CLI::App* edit = app.add_subcommand(
        "edit",
        "Opens the settings of a QNConfig.json in $VISUAL or $EDITOR and encrypts them back");
    edit->add_option("CONFIG", strInput, "the QNConfig.json to change in place")->required();
    edit->add_flag("--force", bForce, "save even settings with errors");
    edit->footer(
        "The settings are decrypted into a private temporary file, never beside CONFIG. The\n"
        "editor is $VISUAL, else $EDITOR, else " +
        DefaultEditor() +
        "; it may carry arguments, such as \"code --wait\".\n"
        "CONFIG is written back encrypted only when the settings changed and have no errors\n"
        "(or --force) and its bytes are still the ones decrypted; otherwise it stays byte for\n"
        "byte as it was. When standard input is a terminal, settings with errors are offered\n"
        "for another edit. An edit that cannot be written back is kept in a private file whose\n"
        "path is printed. A plain settings document is refused: edit it with any editor, then\n"
        "velmora encrypt it.");

    DiffOptions diff;
    CLI::App* diffCommand =
        app.add_subcommand("diff", "Shows what changes for users when NEW replaces OLD");
    diffCommand->add_option("OLD", diff.oldPath, "the QNConfig.json or settings now in use")
        ->required();
    diffCommand->add_option("NEW", diff.newPath, "the QNConfig.json or settings to replace it")
        ->required();
    // The inner call adds --version and returns it, so both options exist and exclude each other
    // in one statement. They fill diff.version, which ReportEmptySelection can then read as it
    // reads the options of preview and open.
    diffCommand->add_option("--host", diff.version.hostPath, kHostHelp)
        ->excludes(diffCommand->add_option(
            "--version", diff.version.version,
            "the host's product version: one to four dotted numbers such as 2.5.14.301"));
    diffCommand->add_option("--format", diff.format, "text, json or html")
        ->check(CLI::IsMember({"text", "json", "html"}));
    diffCommand->add_option("-o,--output", diff.outputPath, "the file to write (else stdout)");
    diffCommand->footer(
        "Every language either file names, and the other languages, against every built-in\n"
        "link and every custom link of either file: the rows whose address changes, then the\n"
        "product ids and start pages that change. A language or link that only one file\n"
        "names gets in the other what the library gives any language or link it has no\n"
        "settings for. Exit status: 0 when nothing users see changes, 1 when something does\n"
        "or a file cannot be read or written, 2 for bad usage.\n" +
        strOutputFooter);

    std::string strLcid;
    std::string strName;
    CLI::App* languages = app.add_subcommand(
        "languages", "Lists LCIDs, locale names and the English language names the library uses");
    languages->add_option("--lcid", strLcid, "only this LCID");
    // excludes with a name looks the option up at once, so --lcid has to be added before NAME.
    languages
        ->add_option("NAME", strName,
                     "only the LCIDs of this language name, or of the names that contain this "
                     "word in any letter case, such as Chinese")
        ->excludes("--lcid");

    std::string strHelpTopic;
    CLI::App* help = app.add_subcommand("help", "Prints the usage of the tool or of a command");
    help->add_option("COMMAND", strHelpTopic, "the command to tell the usage of");

    try {
        // The targets can be relied on only when this returns; a throw may leave some of them
        // filled, so the handler reads argv and not the targets.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and the version are a success; every other complaint about the command line is
        // bad usage.
        if (error.get_exit_code() == 0) {
            app.exit(error, streams.out, streams.err);
            return kExitSuccess;
        }
        // The order matters: a misspelt name can surface in the parser as some other complaint,
        // and the name is the more useful thing to tell. A true result means the line has already
        // been written.
        if (!ReportUnknownName(app, argc, argv, streams.err)) {
            streams.err << UsageComplaint(app, argc, argv, error) << "\n";
        }
        return kExitUsage;
    }
    // An App converts to true when the parser met its command. help returns before the checks
    // below, which concern other commands.
    if (*help) {
        return RunHelp(app, strHelpTopic, streams);
    }
    // An empty -o would otherwise mean standard output without a word.
    for (CLI::App* command : {encrypt, decrypt, check, previewCommand, diffCommand}) {
        // count throws for an option the command does not have, so a command belongs in the loop's
        // list only if it has --output, and the chain below has to pick the string that its
        // --output fills. encrypt and decrypt share strOutput.
        if (*command && command->count("--output") > 0 &&
            (command == previewCommand ? preview.outputPath
             : command == diffCommand  ? diff.outputPath
             : command == check        ? checkOptions.outputPath
                                       : strOutput)
                .empty()) {
            streams.err << "velmora: " << command->get_name()
                        << ": -o, --output: an empty path names no file\n";
            return kExitUsage;
        }
    }
    // Each test starts with the command itself, so the values of a command that was not chosen are
    // not looked at. These are usage errors and end the run before a file is read.
    if ((*previewCommand && ReportEmptySelection(*previewCommand, preview, streams.err)) ||
        (*openCommand && ReportEmptySelection(*openCommand, open, streams.err)) ||
        (*diffCommand && ReportEmptySelection(*diffCommand, diff.version, streams.err))) {
        return kExitUsage;
    }
    // Whether --custom was given is kept apart from its text, so --custom "" still asks for a
    // custom link, one with an empty name, and not for all links.
    preview.hasCustom = previewCommand->count("--custom") > 0;
    const StandardInputOnce standardInput;
    open.hasCustom = openCommand->count("--custom") > 0;

    if (*encrypt) {
        return RunEncrypt(strInput, strOutput, bForce, streams);
    }
    if (*decrypt) {
        return RunDecrypt(strInput, strOutput, streams);
    }
    if (*init) {
        return RunInit(strOutput, bEncrypt, bForce, streams);
    }
    if (*view) {
        return RunView(strInput, streams);
    }
    if (*check) {
        // always wins over NO_COLOR. auto needs a report bound for standard output, so -o
        // report.txt gives no colour and -o - still may; then NO_COLOR has to be unset or empty,
        // and standard output itself is asked last.
        const char* szNoColour = std::getenv("NO_COLOR");
        checkOptions.colour =
            strColour == "always" ||
            (strColour == "auto" &&
             (checkOptions.outputPath.empty() || IsStandardStream(checkOptions.outputPath)) &&
             (szNoColour == nullptr || *szNoColour == '\0') && StandardOutputTakesColour());
        return RunCheck(checkOptions, streams);
    }
    if (*edit) {
        if (IsStandardStream(strInput)) {
            streams.err << "velmora: edit: CONFIG \"-\": standard input cannot be changed in "
                           "place (a file named - is ./-)\n";
            return kExitUsage;
        }
        return RunEdit(strInput, bForce, streams);
    }
    if (*previewCommand) {
        return RunPreview(preview, streams);
    }
    if (*diffCommand) {
        return RunDiff(diff, streams);
    }
    if (*openCommand) {
        return RunOpen(open, streams);
    }
    // Reached by languages alone: one command is certain after the parse, and the others have
    // returned above. A new command needs its branch before this line, or it would list languages.
    return RunLanguages(strLcid, strName, streams);
}

}  // namespace tool

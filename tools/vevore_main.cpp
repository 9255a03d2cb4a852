// vevore: reads, edits and converts profiles (XML profile files and INI
// files) from the shell, a client of the library's public interface alone.
#include <vevore/vevore.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace {

using vevore_tool::Command;
using vevore_tool::GlobalOptions;
using vevore_tool::ToolError;

// Shown at the end of the help text. The exit codes are written out by hand here, so a change to
// ExitCode in tool_error.h has to be repeated in this text.
const char kFooter[] =
    "Names and values on the command line, and values printed, are in the locale's character "
    "set (the C locale counts as UTF-8); they are converted to and from the file's --codepage, "
    "and an argument it cannot hold is refused (exit 2).\n"
    "Exit codes: 0 done, 1 not found or refused, 2 usage, 3 file error (cannot be read or "
    "written, not a profile, locked by another process).\n"
    "Errors are one line on standard error: \"vevore: FILE: reason\".";

// Every positional argument but the file names is text for the profile:
// section and key names and values.
bool IsTextArgument(const CLI::Option& option) {
    // Options given with dashes are passed over, so their values stay as typed. The test below
    // goes by exact name: a new file argument called anything but FILE, IN or OUT would be
    // converted like a profile name.
    if (!option.get_positional()) return false;
    const std::string name = option.get_name();
    return name != "FILE" && name != "IN" && name != "OUT";
}

// The words used in the refusal message; a positional with another name is shown under that name.
std::string DescribeTextArgument(const CLI::Option& option) {
    const std::string name = option.get_name();
    if (name == "SECTION") return "section name";
    if (name == "KEY") return "key name";
    if (name == "VALUE") return "value";
    return name;
}

// Puts the command's text arguments into the code page, once for every
// command, so that commands see the bytes the profile holds. Throws
// ToolError (usage) for an argument the code page cannot hold.
void ConvertTextArguments(CLI::App& command, unsigned codepage) {
    vevore_tool::TextConverter converter(vevore_tool::TerminalCharset(),
                                         vevore_tool::IconvNameOf(codepage));
    for (CLI::Option* option : command.get_options()) {
        // An optional argument that was left out has no results and keeps its unset state.
        if (!IsTextArgument(*option) || option->count() == 0) continue;
        std::vector<std::string> converted;
        for (const std::string& given : option->results()) {
            std::optional<std::string> text = converter.Exact(given);
            if (!text) {
                // Thrown before the option is touched: its results are replaced only after each of
                // them has converted.
                throw ToolError(vevore_tool::kExitUsage, "",
                                "the " + DescribeTextArgument(*option) + " is no " +
                                    vevore_tool::TerminalCharset() + " text that code page " +
                                    std::to_string(codepage) + " can hold");
            }
            converted.push_back(std::move(*text));
        }
        // Parsing has already stored the unconverted text in the command's variables. Clearing
        // comes first, or the converted results would be added behind the old ones; running the
        // callback again then writes the converted text to the variable bound to the option.
        option->clear();
        for (std::string& text : converted) option->add_result(std::move(text));
        option->run_callback();
    }
}

// Both format options write the same field, and a word other than ini or xml fails while parsing.
// The code page has no check here: Run leaves that to VevOre_SetCodePage, which ends in the same
// exit code 2.
void AddGlobalOptions(CLI::App& app, GlobalOptions& globals) {
    app.add_option("--input-format", globals.input_format,
                   "Read input files as ini or xml instead of detecting the form from the "
                   "content (also --format, except after list)")
        ->check(CLI::IsMember({"ini", "xml"}));
    app.add_option("--format", globals.input_format, "Same as --input-format")
        ->check(CLI::IsMember({"ini", "xml"}));
    app.add_option("--codepage", globals.codepage,
                   "Code page of the profile text: 65001 (UTF-8, the default), 936, 932, 949, "
                   "950 or 1252");
    app.add_option("--wait", globals.wait_seconds,
                   "Seconds an edit waits for another process that edits the same file "
                   "(default 10); then exit 3")
        ->check(CLI::NonNegativeNumber);
}

// The first argument that is neither an option nor the value of a global
// option: the command word as the user typed it; empty when there is none.
std::string CommandWord(int argc, char** argv) {
    // Works on the raw arguments, because it is called after parsing has failed. For "vevore
    // --codepage 936 sett", i = 1 is an option with a value, so 936 is skipped and "sett" is
    // returned.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // After "--" the next argument is the word even if it starts with a dash.
        if (arg == "--") return i + 1 < argc ? argv[i + 1] : "";
        if (arg.empty() || arg[0] != '-') return arg;
        // Has to list each global option that takes a value, or that value would be reported as an
        // unknown command. The form "--format=ini" matches none of these and fills a single
        // argument, so nothing more is skipped.
        bool takes_value = arg == "--format" || arg == "--input-format" || arg == "--codepage" ||
                           arg == "--wait";
        if (takes_value) ++i;
    }
    return "";
}

bool IsCommand(const std::vector<Command>& commands, const std::string& word) {
    for (const Command& command : commands) {
        // Asks CLI11 instead of comparing strings, so a word counts as known by the same name
        // matching the parser uses.
        if (command.first->check_name(word)) return true;
    }
    return false;
}

// The reason may quote names from the profile, in its code page.
int PrintError(const ToolError& error, unsigned codepage) {
    // The reason is converted for the terminal, while the subject, a file name, is printed with
    // its bytes unchanged.
    std::string reason = vevore_tool::ToTerminal(error.what(), codepage);
    if (error.subject().empty()) {
        std::fprintf(stderr, "vevore: %s\n", reason.c_str());
    } else {
        std::fprintf(stderr, "vevore: %s: %s\n", error.subject().c_str(), reason.c_str());
    }
    return error.code();
}

// Runs the parsed command and returns its exit code. The code page is selected first, since the
// library calls a command makes depend on it; the arguments are converted next, so the command's
// function finds them in that code page.
int Run(const std::vector<Command>& commands, const GlobalOptions& globals) {
    if (!VevOre_SetCodePage(globals.codepage)) {
        throw ToolError(vevore_tool::kExitUsage, "",
                        "unsupported code page " + std::to_string(globals.codepage));
    }
    for (const Command& command : commands) {
        if (!command.first->parsed()) continue;
        ConvertTextArguments(*command.first, globals.codepage);
        return command.second(globals);
    }
    // require_subcommand(1) already makes parsing fail without a command, so this is a fallback
    // that keeps the function from ending without a result.
    throw ToolError(vevore_tool::kExitUsage, "", "no command given (see vevore --help)");
}

}  // namespace

// Works in two stages with separate error handling: parsing, where CLI11's exceptions become usage
// errors, and running, where a ToolError brings its own exit code.
int main(int argc, char** argv) {
    CLI::App app("Read, edit and convert vevore profiles: XML profile files and INI files.",
                 "vevore");
    app.footer(kFooter);
    app.set_version_flag("--version", "vevore " VEVORE_VERSION);
    app.require_subcommand(1);
    // The options hold references to these fields and fill them during parse, so the object has to
    // live as long as app is used.
    GlobalOptions globals;
    AddGlobalOptions(app, globals);
    std::vector<Command> commands = {
        vevore_tool::AddGetCommand(app),     vevore_tool::AddListCommand(app),
        vevore_tool::AddSetCommand(app),     vevore_tool::AddDelCommand(app),
        vevore_tool::AddConvertCommand(app), vevore_tool::AddCheckCommand(app),
    };
    // Lets a command hand options it does not know to the main app, so that global options may
    // also follow the command word, as in "vevore get --codepage 936 ...".
    for (const Command& command : commands) command.first->fallthrough();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 reports --help and --version as exceptions with exit code 0; app.exit prints their
        // text.
        if (error.get_exit_code() == 0) return app.exit(error);  // --help
        // A mistyped command is looked for before the parser's own message is used, so "vevore
        // sett --bad" names "sett" and not the option.
        std::string word = CommandWord(argc, argv);
        if (!word.empty() && !IsCommand(commands, word)) {
            std::fprintf(stderr, "vevore: unknown command '%s'\n",
                         word.c_str());
            return vevore_tool::kExitUsage;
        }
        std::fprintf(stderr, "vevore: %s (see vevore --help)\n", error.what());
        return vevore_tool::kExitUsage;
    }

    try {
        return Run(commands, globals);
    } catch (const ToolError& error) {
        return PrintError(error, globals.codepage);
    } catch (const std::bad_alloc&) {
        // Prints a fixed text, with no string to build when memory has run out, and shares exit
        // code 3 with file errors.
        std::fprintf(stderr, "vevore: out of memory\n");
        return vevore_tool::kExitFileError;
    }
}

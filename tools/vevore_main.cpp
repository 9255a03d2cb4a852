// vevore: reads, edits and converts profiles (XML profile files and INI
// files) from the shell, through the library's public interface only.
#include <vevore/vevore.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "command.h"
#include "tool_error.h"

namespace {

using vevore_tool::Command;
using vevore_tool::GlobalOptions;
using vevore_tool::ToolError;

const char kFooter[] =
    "Exit codes: 0 done, 1 not found or refused, 2 usage, 3 file error.\n"
    "Errors are one line on standard error: \"vevore: FILE: reason\".";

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
}

// The first argument that is neither an option nor the value of a global
// option: the command word as the user typed it; empty when there is none.
std::string CommandWord(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") return i + 1 < argc ? argv[i + 1] : "";
        if (arg.empty() || arg[0] != '-') return arg;
        bool takes_value = arg == "--format" || arg == "--input-format" || arg == "--codepage";
        if (takes_value) ++i;
    }
    return "";
}

bool IsCommand(const std::vector<Command>& commands, const std::string& word) {
    for (const Command& command : commands) {
        if (command.first->check_name(word)) return true;
    }
    return false;
}

int PrintError(const ToolError& error) {
    if (error.subject().empty()) {
        std::fprintf(stderr, "vevore: %s\n", error.what());
    } else {
        std::fprintf(stderr, "vevore: %s: %s\n", error.subject().c_str(), error.what());
    }
    return error.code();
}

int Run(const std::vector<Command>& commands, const GlobalOptions& globals) {
    if (!VevOre_SetCodePage(globals.codepage)) {
        throw ToolError(vevore_tool::kExitUsage, "",
                        "unsupported code page " + std::to_string(globals.codepage));
    }
    for (const Command& command : commands) {
        if (command.first->parsed()) return command.second(globals);
    }
    throw ToolError(vevore_tool::kExitUsage, "", "no command given (see vevore --help)");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Read, edit and convert vevore profiles: XML profile files and INI files.",
                 "vevore");
    app.footer(kFooter);
    app.require_subcommand(1);
    GlobalOptions globals;
    AddGlobalOptions(app, globals);
    std::vector<Command> commands = {
        vevore_tool::AddGetCommand(app),     vevore_tool::AddListCommand(app),
        vevore_tool::AddSetCommand(app),     vevore_tool::AddDelCommand(app),
        vevore_tool::AddConvertCommand(app), vevore_tool::AddCheckCommand(app),
    };
    for (const Command& command : commands) command.first->fallthrough();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) return app.exit(error);  // --help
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
        return PrintError(error);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "vevore: out of memory\n");
        return vevore_tool::kExitFileError;
    }
}

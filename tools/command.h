// What every command of the tool shares: the global options, the way a
// command is registered with the argument parser, and the checks and
// messages that several commands use.
#ifndef VEVORE_TOOLS_COMMAND_H
#define VEVORE_TOOLS_COMMAND_H

#include <vevore/vevore.h>

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "file_format.h"
#include "file_lock.h"
#include "profile_io.h"

namespace vevore_tool {

// Options given before or after the command name.
struct GlobalOptions {
    std::string input_format;  // "ini", "xml" or empty: detect from the content
    unsigned codepage = 65001;
    double wait_seconds = 10;  // how long an edit waits for another one's lock

    std::optional<FileFormat> InputFormat() const;
};

// Runs a parsed command and yields its exit code; throws ToolError.
using CommandRunner = std::function<int(const GlobalOptions&)>;

// A command as registered: its sub-application and how to run it.
using Command = std::pair<CLI::App*, CommandRunner>;

// Each adds its subcommand (arguments, options, help) to the tool.
Command AddGetCommand(CLI::App& app);
Command AddListCommand(CLI::App& app);
Command AddSetCommand(CLI::App& app);
Command AddDelCommand(CLI::App& app);
Command AddConvertCommand(CLI::App& app);
Command AddCheckCommand(CLI::App& app);

// Prints "vevore: FILE: warning: TEXT" on standard error, once per command
// however often the same warning comes up.
void Warn(const std::string& file, const std::string& text);

// Warns about each thing the last load skipped (see DescribeReadGaps), so
// that a read from a partly read file is not taken for the whole truth.
void WarnIfIncomplete(const std::string& file, CXmlProfile& profile, const LoadedInput& input);

// Loads the file as the global options say (form, code page).
LoadedInput LoadWithOptions(const std::string& file, const GlobalOptions& globals,
                            IfMissing if_missing, CXmlProfile& profile,
                            StopSearch stops = StopSearch::kSkip);

// Locks a file for a read-modify-write (see FileLock), waiting as long as
// --wait says; a missing file is created empty and locked when the edit may
// start from nothing (kStartEmpty). Nothing for standard input and output.
std::unique_ptr<FileLock> LockForEdit(const std::string& file, const GlobalOptions& globals,
                                      IfMissing if_missing);

// The section's node; throws ToolError (not found) when there is none.
CXmlProfile::SectionNode* RequireSection(CXmlProfile& profile, const std::string& file,
                                         const std::string& section);

// The key's node; throws ToolError (not found) when there is none.
CXmlProfile::KeyNode* RequireKey(CXmlProfile& profile, CXmlProfile::SectionNode* node,
                                 const std::string& file, const std::string& key);

// "[Name]" and "key \"k\" in [Name]", for messages.
std::string QuoteSection(const std::string& section);
std::string QuoteKey(const std::string& section, const std::string& key);

}  // namespace vevore_tool

#endif

// vevore check FILE: loads a file and reports what the load skipped.
#include <cstdio>
#include <memory>

#include "command.h"
#include "profile_io.h"
#include "tool_error.h"

namespace vevore_tool {
namespace {

struct CheckArguments {
    std::string file;
};

int RunCheck(const CheckArguments& args, const GlobalOptions& globals) {
    CXmlProfile profile;
    LoadedInput input = LoadWithOptions(args.file, globals, IfMissing::kFail, profile);
    const char* name = args.file.c_str();
    std::printf("%s: %s%s, %u section(s), %zu key(s)\n", name, DescribeFormat(input.kind.format),
                input.kind.utf16 ? " (UTF-16)" : "", profile.GetNumSections(), CountKeys(profile));
    std::vector<std::string> findings = DescribeIncomplete(profile, input);
    for (const std::string& line : findings) std::printf("%s: %s\n", name, line.c_str());
    if (findings.empty()) std::printf("%s: ok\n", name);
    if (std::fflush(stdout) != 0)
        throw ToolError(kExitFileError, "-", "cannot write standard output");
    return findings.empty() ? kExitDone : kExitNotFound;
}

}  // namespace

Command AddCheckCommand(CLI::App& app) {
    auto args = std::make_shared<CheckArguments>();
    CLI::App* sub = app.add_subcommand(
        "check",
        "Load a file and report what the load skipped: repeated sections, repeated keys, keys "
        "without a name or value; for INI text also entries no key came out of (before the "
        "first section, under an empty section name, or a key repeated in a section), and text "
        "of which no key could be read. Exit 1 when anything was skipped. The INI entry count "
        "errs only toward reporting: in rare cases (a line the load reads otherwise) it names "
        "entries that were kept.");
    sub->add_option("FILE", args->file, "Profile file (XML profile or INI; - reads standard input)")
        ->required();
    return {sub, [args](const GlobalOptions& globals) { return RunCheck(*args, globals); }};
}

}  // namespace vevore_tool

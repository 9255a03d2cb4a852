// vevore get FILE SECTION KEY: prints one value.
#include <memory>

#include "command.h"
#include "file_access.h"
#include "profile_io.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vevore_tool {
namespace {

// Prints one value: RunGet loads the profile, looks up the section and then the key in it, and
// writes the value in the terminal's character set with a newline added. An incomplete load gives
// a warning, not a stop, and the lookup goes on with what was loaded.
struct GetArguments {
    std::string file, section, key;
};

int RunGet(const GetArguments& args, const GlobalOptions& globals) {
    CXmlProfile profile;
    LoadedInput input = LoadWithOptions(args.file, globals, IfMissing::kFail, profile);
    WarnIfIncomplete(args.file, profile, input);
    CXmlProfile::SectionNode* section = RequireSection(profile, args.file, args.section);
    CXmlProfile::KeyNode* key = RequireKey(profile, section, args.file, args.key);
    WriteStandardOutput(ToTerminal(key->m_pData->m_strValue, globals.codepage) + "\n");
    return kExitDone;
}

}  // namespace

Command AddGetCommand(CLI::App& app) {
    auto args = std::make_shared<GetArguments>();
    CLI::App* sub = app.add_subcommand(
        "get", "Print the value of a key, in the terminal's character set (a byte of the file that is "
               "no character of --codepage shows as U+FFFD). Exit 1 when the section or the key "
               "is missing.");
    sub->add_option("FILE", args->file, "Profile file (XML profile or INI; - reads standard input)")
        ->required();
    sub->add_option("SECTION", args->section, "Section name (any letter case)")->required();
    sub->add_option("KEY", args->key, "Key name (any letter case)")->required();
    // The shared pointer is captured by value because the option strings are filled at parse time,
    // after this function has returned.
    return {sub, [args](const GlobalOptions& globals) { return RunGet(*args, globals); }};
}

}  // namespace vevore_tool

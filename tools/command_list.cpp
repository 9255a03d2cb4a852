// vevore list FILE [SECTION]: the sections, the keys of one section, or the
// whole profile in a file form.
#include <memory>

#include "command.h"
#include "file_access.h"
#include "json_output.h"
#include "profile_io.h"
#include "profile_walk.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vevore_tool {
namespace {

// Shows a profile as section names, the keys of one section, JSON, or a whole file form, chosen in
// RunList from --format and SECTION. The file is loaded once, and an incomplete load only gives a
// warning. SectionNames and KeyLines build the plain listings as one string, converting each text
// for the terminal, while the file forms go through SaveProfile to standard output.
struct ListArguments {
    std::string file, section, format;
    CLI::Option* section_given = nullptr;
};

// The listings are text for the terminal, in its character set.
std::string SectionNames(CXmlProfile& profile, unsigned codepage) {
    TextConverter shown(IconvNameOf(codepage), TerminalCharset());
    std::string text;
    ForEachSection(profile,
                   [&](CXmlProfileSection& section) { text += shown.Replacing(section.m_strName) + "\n"; });
    return text;
}

// Nothing is escaped, so a line cannot always be split back: key "a=b" with value "c" and key "a"
// with value "b=c" both print as a=b=c.
std::string KeyLines(CXmlProfileSection& section, unsigned codepage) {
    TextConverter shown(IconvNameOf(codepage), TerminalCharset());
    std::string text;
    ForEachKey(section, [&](CXmlProfileKey& key) {
        text += shown.Replacing(key.m_strName) + "=" + shown.Replacing(key.m_strValue) + "\n";
    });
    return text;
}

int RunList(const ListArguments& args, const GlobalOptions& globals) {
    bool one_section = args.section_given->count() > 0;
    // Tested before the load, so a wrong combination is refused without reading the input.
    // SaveProfile is given no section, so ini and xml cannot be narrowed to one.
    if (one_section && !args.format.empty() && args.format != "json") {
        throw ToolError(kExitUsage, "",
                        "--format " + args.format + " lists the whole profile; leave out SECTION");
    }
    CXmlProfile profile;
    LoadedInput input = LoadWithOptions(args.file, globals, IfMissing::kFail, profile);
    WarnIfIncomplete(args.file, profile, input);

    // Null stands for the whole profile, in the JSON form as in the choice between the plain
    // listings. Otherwise it points into the loaded profile, which must outlive it.
    CXmlProfileSection* section = nullptr;
    if (one_section) section = RequireSection(profile, args.file, args.section)->m_pData;
    if (args.format == "json") {
        WriteStandardOutput(ProfileToJson(profile, globals.codepage, section));
    } else if (!args.format.empty()) {
        FileKind kind;
        // The option check lets in ini, xml and json only, and json is handled above, so the
        // optional is read without a test. A new format name needs ParseFormatName to know it, or
        // a branch of its own.
        kind.format = *ParseFormatName(args.format);
        SaveProfile(profile, "-", kind);
    } else if (section != nullptr) {
        WriteStandardOutput(KeyLines(*section, globals.codepage));
    } else {
        WriteStandardOutput(SectionNames(profile, globals.codepage));
    }
    return kExitDone;
}

}  // namespace

Command AddListCommand(CLI::App& app) {
    auto args = std::make_shared<ListArguments>();
    CLI::App* sub = app.add_subcommand(
        "list",
        "List the section names, or the keys of one section as key=value, in file order, in "
        "the terminal's character set; or print the whole profile with --format (json also for "
        "one section).");
    sub->add_option("FILE", args->file, "Profile file (XML profile or INI; - reads standard input)")
        ->required();
    args->section_given =
        sub->add_option("SECTION", args->section, "List the keys of this section");
    sub->add_option("--format", args->format,
                    "Print the whole profile as ini or xml (as the file form would hold it, in "
                    "the code page), or as json (UTF-8; with SECTION, that section only); the "
                    "input form is read as detected, or as --input-format says")
        ->check(CLI::IsMember({"ini", "xml", "json"}));
    return {sub, [args](const GlobalOptions& globals) { return RunList(*args, globals); }};
}

}  // namespace vevore_tool

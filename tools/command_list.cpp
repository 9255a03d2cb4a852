// vevore list FILE [SECTION]: the sections, the keys of one section, or the
// whole profile in a file form.
#include <memory>

#include "command.h"
#include "file_access.h"
#include "json_output.h"
#include "profile_io.h"
#include "profile_walk.h"
#include "tool_error.h"

namespace vevore_tool {
namespace {

struct ListArguments {
    std::string file, section, format;
    CLI::Option* section_given = nullptr;
};

std::string SectionNames(CXmlProfile& profile) {
    std::string text;
    ForEachSection(profile, [&](CXmlProfileSection& section) { text += section.m_strName + "\n"; });
    return text;
}

std::string KeyLines(CXmlProfileSection& section) {
    std::string text;
    ForEachKey(section,
               [&](CXmlProfileKey& key) { text += key.m_strName + "=" + key.m_strValue + "\n"; });
    return text;
}

int RunList(const ListArguments& args, const GlobalOptions& globals) {
    if (!args.format.empty() && args.section_given->count() > 0) {
        throw ToolError(kExitUsage, "", "--format lists the whole profile; leave out SECTION");
    }
    CXmlProfile profile;
    LoadedInput input = LoadWithOptions(args.file, globals, IfMissing::kFail, profile);
    WarnIfIncomplete(args.file, profile, input);

    if (args.format == "json") {
        WriteStandardOutput(ProfileToJson(profile, globals.codepage));
    } else if (!args.format.empty()) {
        FileKind kind;
        kind.format = *ParseFormatName(args.format);
        SaveProfile(profile, "-", kind);
    } else if (args.section_given->count() > 0) {
        CXmlProfile::SectionNode* node = RequireSection(profile, args.file, args.section);
        WriteStandardOutput(KeyLines(*node->m_pData));
    } else {
        WriteStandardOutput(SectionNames(profile));
    }
    return kExitDone;
}

}  // namespace

Command AddListCommand(CLI::App& app) {
    auto args = std::make_shared<ListArguments>();
    CLI::App* sub = app.add_subcommand(
        "list",
        "List the section names, or the keys of one section as key=value, in file order; "
        "or print the whole profile with --format.");
    sub->add_option("FILE", args->file, "Profile file (XML profile or INI; - reads standard input)")
        ->required();
    args->section_given =
        sub->add_option("SECTION", args->section, "List the keys of this section");
    sub->add_option("--format", args->format,
                    "Print the whole profile as ini, xml or json (the file form is then read "
                    "as detected, or as --input-format says)")
        ->check(CLI::IsMember({"ini", "xml", "json"}));
    return {sub, [args](const GlobalOptions& globals) { return RunList(*args, globals); }};
}

}  // namespace vevore_tool

// vevore set FILE SECTION KEY VALUE: writes one key, creating what is missing.
#include <memory>

#include "command.h"
#include "edit_in_place.h"
#include "storable.h"
#include "tool_error.h"

namespace vevore_tool {
namespace {

struct SetArguments {
    EditRequest edit;
    std::string section, key, value;
    bool read_only = false;
};

void SetKey(const SetArguments& args, unsigned codepage, CXmlProfile& profile,
            const FileKind& kind) {
    const std::string& file = args.edit.file;
    if (auto why = WhyNotStorable(kind.format, codepage, args.section, args.key, args.value)) {
        throw ToolError(kExitUsage, file, *why);
    }
    if (args.read_only && kind.format == FileFormat::kIni) {
        throw ToolError(kExitUsage, file, "an INI file keeps no read-only flag");
    }
    CXmlProfile::SectionNode* section = profile.FindSection(args.section.c_str());
    if (profile.GetReadOnly(section)) {
        throw ToolError(kExitNotFound, file,
                        "section " + QuoteSection(section->m_pData->m_strName) + " is read-only");
    }
    CXmlProfile::KeyNode* key = profile.FindKey(section, args.key.c_str());
    if (profile.GetReadOnly(key)) {
        throw ToolError(
            kExitNotFound, file,
            QuoteKey(section->m_pData->m_strName, key->m_pData->m_strName) + " is read-only");
    }
    CXmlProfile::KeyNode* stored = profile.SetKey(args.section.c_str(), args.key.c_str(),
                                                  args.value.c_str(), args.read_only ? 1 : 0);
    if (stored == nullptr) throw ToolError(kExitNotFound, file, "the key could not be stored");
    // SetKey takes the flag for a new key only; an existing key is locked too.
    if (args.read_only) profile.SetReadOnly(stored, 1);
}

}  // namespace

Command AddSetCommand(CLI::App& app) {
    auto args = std::make_shared<SetArguments>();
    args->edit.if_missing = IfMissing::kStartEmpty;
    CLI::App* sub = app.add_subcommand(
        "set",
        "Write a key, creating the file, the section and the key as needed, in the file's own "
        "form and encoding (a new file: an XML profile, or INI when its name ends in .ini). "
        "An existing empty file counts as new. Refuses read-only sections and keys (exit 1), "
        "and names or values the file could not give back as written, e.g. ending in a lone "
        "lead byte of --codepage (exit 2). The whole file is rewritten: comments and lines "
        "without \"=\" of an INI file are not kept, and a file whose load dropped entries "
        "(see vevore check) is refused (exit 3) unless --force.");
    sub->add_option("FILE", args->edit.file,
                    "Profile file (- reads standard input and writes the result to standard "
                    "output)")
        ->required();
    sub->add_option("SECTION", args->section, "Section name")->required();
    sub->add_option("KEY", args->key, "Key name")->required();
    sub->add_option("VALUE", args->value, "New value (after -- when it starts with -)")->required();
    sub->add_flag("--readonly", args->read_only, "Mark the key read-only (XML profiles only)");
    sub->add_flag("--force", args->edit.force,
                  "Rewrite a file even when its load skipped or dropped entries (see vevore check)");
    return {sub, [args](const GlobalOptions& globals) {
                EditInPlace(args->edit, globals, [&](CXmlProfile& profile, const FileKind& kind) {
                    SetKey(*args, globals.codepage, profile, kind);
                });
                return static_cast<int>(kExitDone);
            }};
}

}  // namespace vevore_tool

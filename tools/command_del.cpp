// vevore del FILE SECTION [KEY]: removes a key or a whole section.
#include <vevore/ini_edit.h>

#include <memory>

#include "command.h"
#include "edit_in_place.h"
#include "profile_walk.h"
#include "tool_error.h"

namespace vevore_tool {
namespace {

// Offers one deletion in two forms, as splices on INI bytes and as a change to a loaded
// CXmlProfile, and EditInPlace runs the one that fits the file. CLI11 fills the fields while
// parsing and the callback reads them later, so they live in a shared_ptr. Both forms tell a key
// from a whole section by key_given->count(), so key_given must be set before either runs. A
// refusal is a ToolError thrown before EditInPlace writes its result.
struct DelArguments {
    EditRequest edit;
    std::string section, key;
    CLI::Option* key_given = nullptr;  // an empty KEY names a key, not the section
};

bool HoldsReadOnlyKey(CXmlProfileSection& section) {
    bool found = false;
    ForEachKey(section, [&](CXmlProfileKey& key) { found = found || key.m_bReadOnly != 0; });
    return found;
}

void Delete(const DelArguments& args, CXmlProfile& profile) {
    const std::string& file = args.edit.file;
    CXmlProfile::SectionNode* section = RequireSection(profile, file, args.section);
    // Messages show the name stored in the profile, not the spelling typed on the command line.
    const std::string shown = QuoteSection(section->m_pData->m_strName);
    // Checked ahead of the branch below, so a read-only section protects its keys as well as
    // itself.
    if (profile.GetReadOnly(section))
        throw ToolError(kExitNotFound, file, "section " + shown + " is read-only");
    if (args.key_given->count() == 0) {
        // The library would delete read-only keys with their section; the
        // tool keeps them, as it does when they are deleted one by one.
        if (HoldsReadOnlyKey(*section->m_pData)) {
            throw ToolError(kExitNotFound, file, "section " + shown + " holds read-only keys");
        }
        // A null key name removes the section, while a null value with a key name, as at the end
        // of this function, removes one key.
        profile.SetKey(section, nullptr, nullptr, 0);
        return;
    }
    CXmlProfile::KeyNode* key = RequireKey(profile, section, file, args.key);
    if (profile.GetReadOnly(key)) {
        throw ToolError(
            kExitNotFound, file,
            QuoteKey(section->m_pData->m_strName, key->m_pData->m_strName) + " is read-only");
    }
    // c_str() is never null, so an empty KEY still asks for a key here and cannot turn into a
    // section delete.
    profile.SetKey(section, args.key.c_str(), nullptr, 0);
}

vevore::IniEditResult DeleteFromIniText(const DelArguments& args, const std::string& bytes) {
    using vevore::IniEditOutcome;
    const bool whole_section = args.key_given->count() == 0;
    vevore::IniEditResult result;
    if (whole_section) {
        result = vevore::DeleteIniSection(bytes, args.section);
    } else if (args.key.empty()) {
        // Keys without a name cannot be named: each stays a key of its own.
        result = vevore::DeleteIniSection(bytes, args.section);
        // The section delete is run only to learn whether the section exists. With KEY "" an
        // existing section gives kDone, which becomes kNoKey and throws below, so its splices are
        // never applied; a missing section keeps its own outcome.
        if (result.outcome == IniEditOutcome::kDone) result.outcome = IniEditOutcome::kNoKey;
    } else {
        result = vevore::DeleteIniKey(bytes, args.section, args.key);
    }
    RequireIniEditDone(result, args.edit.file, args.section, args.key);
    return result;
}

}  // namespace

Command AddDelCommand(CLI::App& app) {
    auto args = std::make_shared<DelArguments>();
    CLI::App* sub = app.add_subcommand(
        "del",
        "Remove a key, or a whole section when no key is given, and save the file in its own "
        "form and encoding. Exit 1 when it is missing or read-only. In an INI file only the "
        "key's lines go (every line the key has in the section), or for a section every line "
        "of each of its blocks, from the header up to the next header, comments included; "
        "every other byte stays.");
    sub->add_option("FILE", args->edit.file,
                    "Profile file (- reads standard input and writes the result to standard "
                    "output)")
        ->required();
    sub->add_option("SECTION", args->section, "Section name")->required();
    args->key_given =
        sub->add_option("KEY", args->key, "Key name; without it the whole section goes");
    sub->add_flag("--force", args->edit.force,
                  "Rewrite an XML profile even when its load skipped entries (see vevore check); "
                  "no effect on INI files, which lose nothing");
    return {sub, [args](const GlobalOptions& globals) {
                Edit edit;
                edit.ini = [&](const std::string& bytes) { return DeleteFromIniText(*args, bytes); };
                // The kind is not needed, as deleting follows the same steps in each format.
                // xml_splice stays empty, so an XML delete goes through a load and a save.
                edit.profile = [&](CXmlProfile& profile, const FileKind&) {
                    Delete(*args, profile);
                };
                EditInPlace(args->edit, globals, edit);
                return static_cast<int>(kExitDone);
            }};
}

}  // namespace vevore_tool

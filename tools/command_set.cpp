// vevore set FILE SECTION KEY VALUE: writes one key, creating what is missing.
#include <vevore/ini_edit.h>
#include <vevore/xml_value_splice.h>

#include <memory>
#include <optional>

#include "command.h"
#include "edit_in_place.h"
#include "storable.h"
#include "tool_error.h"

namespace vevore_tool {
namespace {

// Writes one value by one of three routes that EditInPlace picks from: splices on INI text, a
// single splice in XML bytes, or a change to a loaded profile that is then saved. The XML splice
// is tried first and may decline without an error; SetKey then does the work or throws the reason
// for refusing. Names and values are checked against what the format and code page can hold before
// any route makes its change. The parsed arguments sit in a shared_ptr because the callback runs
// after AddSetCommand has returned.
struct SetArguments {
    EditRequest edit;
    std::string section, key, value;
    bool read_only = false;
};

// An INI line holds an empty value ("key="); everything else follows the
// rules of what the file can hold.
void RequireIniStorable(const SetArguments& args, unsigned codepage) {
    // The check sees "v" in place of an empty value, so the section and key names are still judged
    // while the empty value itself passes. SetIniKey later gets the real, empty value. The
    // conditional yields a temporary, which the const reference keeps alive to the end of the
    // function.
    const std::string& value = args.value.empty() ? std::string("v") : args.value;
    if (auto why = WhyNotStorable(FileFormat::kIni, codepage, args.section, args.key, value)) {
        throw ToolError(kExitUsage, args.edit.file, *why);
    }
    if (args.read_only) {
        throw ToolError(kExitUsage, args.edit.file, "an INI file keeps no read-only flag");
    }
}

vevore::IniEditResult SetIniText(const SetArguments& args, unsigned codepage,
                                 const std::string& bytes) {
    RequireIniStorable(args, codepage);
    vevore::IniEditResult result = vevore::SetIniKey(bytes, args.section, args.key, args.value);
    // Throws for every outcome but kDone, so the result returned below always holds an edit to
    // apply.
    RequireIniEditDone(result, args.edit.file, args.section, args.key);
    return result;
}

void SetKey(const SetArguments& args, unsigned codepage, CXmlProfile& profile,
            const FileKind& kind) {
    const std::string& file = args.edit.file;
    if (auto why = WhyNotStorable(kind.format, codepage, args.section, args.key, args.value)) {
        throw ToolError(kExitUsage, file, *why);
    }
    // The section may not exist yet, as SetKey below creates it. The result goes on unchecked, so
    // GetReadOnly must answer false for a section that was not found: the message dereferences it.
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
    // Goes by names, not by the nodes found above, so that a missing section or key is created.
    // Both read-only checks must come before it, since this is the first change to the profile.
    CXmlProfile::KeyNode* stored = profile.SetKey(args.section.c_str(), args.key.c_str(),
                                                  args.value.c_str(), args.read_only ? 1 : 0);
    // Must stay ahead of SetReadOnly, which needs a stored key.
    if (stored == nullptr) throw ToolError(kExitNotFound, file, "the key could not be stored");
    // SetKey takes the flag for a new key only; an existing key is locked too.
    if (args.read_only) profile.SetReadOnly(stored, 1);
}

std::optional<vevore::ByteSplice> SpliceXmlKey(const SetArguments& args, unsigned codepage,
                                               CXmlProfile& loaded, const std::string& bytes) {
    if (WhyNotStorable(FileFormat::kXml, codepage, args.section, args.key, args.value)) {
        // Gives no reason here: an empty result makes SpliceXml return false, and SetKey then
        // repeats the check on the loaded profile and throws the message.
        return std::nullopt;
    }
    return vevore::SpliceXmlValue(loaded, bytes, args.section, args.key, args.value);
}

}  // namespace

Command AddSetCommand(CLI::App& app) {
    auto args = std::make_shared<SetArguments>();
    // With the default, kFail, EditInPlace would stop at a missing file. This lets it go on with
    // no bytes, so a new INI file starts as an edit of an empty string.
    args->edit.if_missing = IfMissing::kStartEmpty;
    CLI::App* sub = app.add_subcommand(
        "set",
        "Write a key, creating the file, the section and the key as needed, in the file's own "
        "form and encoding (a new file: an XML profile when its name ends in .xml, INI otherwise). "
        "An existing empty file counts as new. In an INI file only the key's line changes "
        "(the last one, when the key is repeated), or one line is added after the section's "
        "last entry, or the section is added at the end; every other byte stays, and an "
        "empty value is kept. In an XML profile an existing key's value changes in place; "
        "otherwise it is rewritten whole. One whose load skipped entries, or reads nothing "
        "after some line (see vevore check), is refused (exit 1) unless --force. Refuses read-only "
        "sections and keys (exit 1), and names or values the file could not give back as "
        "written, e.g. ending in a lone lead byte of --codepage (exit 2).");
    sub->add_option("FILE", args->edit.file,
                    "Profile file (- reads standard input and writes the result to standard "
                    "output)")
        ->required();
    sub->add_option("SECTION", args->section, "Section name")->required();
    sub->add_option("KEY", args->key, "Key name")->required();
    sub->add_option("VALUE", args->value, "New value (after -- when it starts with -)")->required();
    sub->add_flag("--readonly", args->read_only, "Mark the key read-only (XML profiles only)");
    sub->add_flag("--force", args->edit.force,
                  "Rewrite an XML profile even when its load skipped entries (see vevore check); "
                  "no effect on INI files, which lose nothing");
    return {sub, [args](const GlobalOptions& globals) {
                Edit edit;
                // Capturing by reference is enough, as EditInPlace calls these functions before it
                // returns, while globals and args are still alive.
                edit.ini = [&](const std::string& bytes) {
                    return SetIniText(*args, globals.codepage, bytes);
                };
                edit.profile = [&](CXmlProfile& profile, const FileKind& kind) {
                    SetKey(*args, globals.codepage, profile, kind);
                };
                // An existing key's value is changed in the bytes; a flag
                // to set, or anything to refuse, goes through SetKey above.
                if (!args->read_only) {
                    edit.xml_splice = [&](CXmlProfile& loaded, const std::string& bytes) {
                        return SpliceXmlKey(*args, globals.codepage, loaded, bytes);
                    };
                }
                EditInPlace(args->edit, globals, edit);
                // Reached only when the edit was written, as refusals and failed writes leave
                // EditInPlace as a ToolError.
                return static_cast<int>(kExitDone);
            }};
}

}  // namespace vevore_tool

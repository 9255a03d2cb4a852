// vevore convert IN OUT: an INI file to an XML profile file or back.
#include <cstdio>
#include <memory>

#include "command.h"
#include "file_access.h"
#include "profile_io.h"
#include "profile_walk.h"
#include "storable.h"
#include "tool_error.h"

namespace vevore_tool {
namespace {

struct ConvertArguments {
    std::string in, out, to, encoding;
};

FileFormat OutputFormat(const ConvertArguments& args) {
    if (!args.to.empty()) return *ParseFormatName(args.to);
    if (std::optional<FileFormat> format = FormatFromExtension(args.out)) return *format;
    throw ToolError(kExitUsage, args.out,
                    "cannot tell the output form from the name; give --to ini or --to xml");
}

void Warn(const std::string& file, const std::string& text) {
    std::fprintf(stderr, "vevore: %s: warning: %s\n", file.c_str(), text.c_str());
}

// Names what the output form cannot carry, so that nothing goes unnoticed:
// INI keeps no flags, and each form has entries it cannot read back as
// written. Keys without a name or value are already reported by the load.
void WarnAboutLosses(const std::string& in, CXmlProfile& profile, FileFormat format,
                     unsigned codepage) {
    bool flags_lost = false;
    ForEachSection(profile, [&](CXmlProfileSection& section) {
        if (section.m_bReadOnly) flags_lost = true;
        ForEachKey(section, [&](CXmlProfileKey& key) {
            if (key.m_bReadOnly || key.m_nXsFlag || key.m_nSjFlag) flags_lost = true;
            if (key.m_strName.empty() || key.m_strValue.empty() || section.m_strName.empty())
                return;
            if (auto why =
                    WhyNotStorable(format, codepage, section.m_strName, key.m_strName, key.m_strValue)) {
                Warn(in, QuoteKey(section.m_strName, key.m_strName) + ": " + *why);
            }
        });
    });
    if (flags_lost && format == FileFormat::kIni) {
        Warn(in, "an INI file keeps no read-only flags and no xsflag or sjflag numbers");
    }
}

int RunConvert(const ConvertArguments& args, const GlobalOptions& globals) {
    FileFormat format = OutputFormat(args);
    // Refused before anything is read, as set and del refuse theirs.
    if (!IsStandardStream(args.out) && IsReadOnlyFile(args.out)) {
        throw ToolError(kExitFileError, args.out, "read-only file");
    }
    CXmlProfile profile;
    LoadedInput input = LoadWithOptions(args.in, globals, IfMissing::kFail, profile);
    WarnIfIncomplete(args.in, profile, input);
    WarnAboutLosses(args.in, profile, format, globals.codepage);
    FileKind out;
    out.format = format;
    out.utf16 = args.encoding.empty() ? input.kind.utf16 : args.encoding == "utf16";
    SaveProfile(profile, args.out, out);
    return kExitDone;
}

}  // namespace

Command AddConvertCommand(CLI::App& app) {
    auto args = std::make_shared<ConvertArguments>();
    CLI::App* sub = app.add_subcommand(
        "convert",
        "Convert an INI file to an XML profile file or back. The output form follows OUT's "
        "extension (.ini, .xml) or --to; the encoding stays that of IN unless --encoding says. A read-only OUT is refused "
        "(exit 3).");
    sub->add_option("IN", args->in, "Input file (XML profile or INI; - reads standard input)")
        ->required();
    sub->add_option("OUT", args->out, "Output file (- writes standard output; needs --to)")
        ->required();
    sub->add_option("--to", args->to, "Output form: ini or xml")
        ->check(CLI::IsMember({"ini", "xml"}));
    sub->add_option("--encoding", args->encoding,
                    "Output encoding: ansi (the code page) or utf16 (UTF-16LE with FF FE)")
        ->check(CLI::IsMember({"ansi", "utf16"}));
    return {sub, [args](const GlobalOptions& globals) { return RunConvert(*args, globals); }};
}

}  // namespace vevore_tool

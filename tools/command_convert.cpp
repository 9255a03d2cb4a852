// vevore convert IN OUT: an INI file to an XML profile file or back.
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "command.h"
#include "file_access.h"
#include "profile_io.h"
#include "profile_walk.h"
#include "storable.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vevore_tool {
namespace {

struct ConvertArguments {
    std::string in, out, to, encoding;
    bool force = false;
};

FileFormat OutputFormat(const ConvertArguments& args) {
    if (!args.to.empty()) return *ParseFormatName(args.to);
    if (std::optional<FileFormat> format = FormatFromExtension(args.out)) return *format;
    throw ToolError(kExitUsage, args.out,
                    "cannot tell the output form from the name; give --to ini or --to xml");
}

// What the output cannot hold of what `list` shows of the input: the first
// such entry, named, and how many there are.
struct Losses {
    std::string first;
    std::size_t count = 0;
    // Keys the output cannot carry at all (by section and key name), left
    // out under --force rather than written into something else.
    std::vector<std::pair<std::string, std::string>> unwritable;

    void Add(const std::string& what) {
        if (count++ == 0) first = what;
    }
};

// A key the output form cannot give back as it is: empty parts (the writers
// leave such keys out), text the form reads back otherwise; for INI also the
// flags it has no place for.
void FindKeyLoss(const CXmlProfileSection& section, const CXmlProfileKey& key, FileFormat format,
                 unsigned codepage, Losses& losses) {
    std::string entry = QuoteKey(section.m_strName, key.m_strName);
    if (auto why = WhyNotStorable(format, codepage, section.m_strName, key.m_strName,
                                  key.m_strValue)) {
        losses.Add(entry + ": " + *why);
        losses.unwritable.emplace_back(section.m_strName, key.m_strName);
    } else if (format == FileFormat::kIni && (key.m_bReadOnly || key.m_nXsFlag || key.m_nSjFlag)) {
        losses.Add(entry + ": an INI file keeps no read-only flag and no xsflag or sjflag number");
    }
}

// UTF-16 output converts the code page text; what is no text of the code
// page would come out as "?".
bool ConvertsToUtf16(TextConverter& utf16, const std::string& text) {
    return utf16.Exact(text).has_value();
}

Losses FindLosses(CXmlProfile& profile, const FileKind& out, unsigned codepage) {
    Losses losses;
    TextConverter utf16(IconvNameOf(codepage), "UTF-16LE");
    ForEachSection(profile, [&](CXmlProfileSection& section) {
        if (section.m_bReadOnly && out.format == FileFormat::kIni) {
            losses.Add("section " + QuoteSection(section.m_strName) +
                       ": an INI file keeps no read-only flag");
        }
        ForEachKey(section, [&](CXmlProfileKey& key) {
            std::size_t key_before = losses.count;
            FindKeyLoss(section, key, out.format, codepage, losses);
            if (out.utf16 && losses.count == key_before &&
                !(ConvertsToUtf16(utf16, section.m_strName) &&
                  ConvertsToUtf16(utf16, key.m_strName) && ConvertsToUtf16(utf16, key.m_strValue))) {
                losses.Add(QuoteKey(section.m_strName, key.m_strName) +
                           ": holds bytes that are no text of code page " +
                           std::to_string(codepage) + ", which UTF-16 cannot carry");
            }
        });
    });
    return losses;
}

// Removes the keys the output cannot carry; keys without a name the
// writers leave out themselves. The library keeps read-only keys, and keys
// of read-only sections, from deletion: the flags go first (an INI output
// drops them anyway, and an XML one is refused such keys only for their
// text).
void LeaveOut(CXmlProfile& profile, const Losses& losses) {
    for (const auto& [section, key] : losses.unwritable) {
        if (key.empty()) continue;
        CXmlProfile::SectionNode* node = profile.FindSection(section.c_str());
        CXmlProfile::KeyNode* found = profile.FindKey(node, key.c_str());
        if (found == nullptr) continue;
        bool section_read_only = profile.GetReadOnly(node) != 0;
        profile.SetReadOnly(node, 0);
        profile.SetReadOnly(found, 0);
        profile.SetKey(node, key.c_str(), nullptr, 0);
        if (section_read_only) profile.SetReadOnly(node, 1);
    }
}

std::string DescribeLosses(const Losses& losses, FileFormat format) {
    const char* form = format == FileFormat::kXml ? "an XML profile" : "an INI file";
    return losses.first + "; " + std::to_string(losses.count) +
           (losses.count == 1 ? " entry " : " entries ") + form + " cannot hold";
}

int RunConvert(const ConvertArguments& args, const GlobalOptions& globals) {
    FileKind out;
    out.format = OutputFormat(args);
    // Refused before anything is read, as set and del refuse theirs.
    if (!IsStandardStream(args.out) && IsReadOnlyFile(args.out)) {
        throw ToolError(kExitFileError, args.out, "read-only file");
    }
    // The output is replaced as a whole, but under its lock, so that an
    // edit of it in progress is not undone by this replace, nor this one by
    // the edit's.
    std::unique_ptr<FileLock> lock = LockForEdit(args.out, globals, IfMissing::kStartEmpty);
    CXmlProfile profile;
    LoadedInput input =
        LoadWithOptions(args.in, globals, IfMissing::kFail, profile, StopSearch::kFind);
    // The output would lack, without a word of a load, what follows the stop.
    if (input.stop_line != 0 && !args.force) {
        throw ToolError(kExitNotFound, args.in,
                        DescribeStop(input) +
                            "; nothing written (see vevore check; --force converts what it "
                            "reads)");
    }
    WarnIfIncomplete(args.in, profile, input);
    out.utf16 = args.encoding.empty() ? input.kind.utf16 : args.encoding == "utf16";
    Losses losses = FindLosses(profile, out, globals.codepage);
    if (losses.count > 0) {
        std::string line = DescribeLosses(losses, out.format);
        if (!args.force) {
            throw ToolError(kExitNotFound, args.in,
                            line + "; nothing written (--force converts the rest)");
        }
        Warn(args.in, ToTerminal(line + "; converted without them", globals.codepage));
        LeaveOut(profile, losses);
    }
    SaveProfile(profile, args.out, out);
    return kExitDone;
}

}  // namespace

Command AddConvertCommand(CLI::App& app) {
    auto args = std::make_shared<ConvertArguments>();
    CLI::App* sub = app.add_subcommand(
        "convert",
        "Convert an INI file to an XML profile file or back. The output form follows OUT's "
        "extension (.ini, .xml) or --to; the encoding stays that of IN unless --encoding says. "
        "When OUT could not hold everything `vevore list` shows of IN (an empty value in an XML "
        "profile; in INI a key its line cannot carry, read-only flags, xsflag or sjflag "
        "numbers), nothing is written and the first such entry is named (exit 1), unless "
        "--force; likewise when a load of IN reads nothing after some line though the file "
        "goes on (see vevore check). A read-only OUT is refused (exit 3).");
    sub->add_option("IN", args->in, "Input file (XML profile or INI; - reads standard input)")
        ->required();
    sub->add_option("OUT", args->out, "Output file (- writes standard output; needs --to)")
        ->required();
    sub->add_option("--to", args->to, "Output form: ini or xml")
        ->check(CLI::IsMember({"ini", "xml"}));
    sub->add_option("--encoding", args->encoding,
                    "Output encoding: ansi (the code page) or utf16 (UTF-16LE with FF FE)")
        ->check(CLI::IsMember({"ansi", "utf16"}));
    sub->add_flag("--force", args->force,
                  "Convert even what OUT cannot hold all of, leaving that out (with a warning), "
                  "and what a load reads of an IN that it does not read to the end");
    return {sub, [args](const GlobalOptions& globals) { return RunConvert(*args, globals); }};
}

}  // namespace vevore_tool

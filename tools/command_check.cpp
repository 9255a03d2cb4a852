// vevore check FILE: loads a file and reports what the load skipped or
// reads otherwise than a reader of the file would guess, line by line where
// the file's form allows.
#include <vevore/profile_check.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "command.h"
#include "file_access.h"
#include "profile_io.h"
#include "temp_file.h"
#include "terminal_text.h"
#include "tool_error.h"

namespace vevore_tool {
namespace {

using vevore::IniFinding;
using vevore::IniSurprise;

struct CheckArguments {
    std::string file;
};

// Names are shown in the terminal's character set, through one converter
// per check (shown), however many findings there are.
std::string Quoted(const std::string& text, TextConverter& shown) {
    // Replacing yields a string for whatever bytes the name holds, where Exact may yield none, so
    // a name that does not convert still gets its message.
    return "\"" + shown.Replacing(text) + "\"";
}

std::string InSection(const IniFinding& finding, TextConverter& shown) {
    return " in [" + shown.Replacing(finding.section) + "]";
}

std::string DescribeIniFinding(const IniFinding& finding, TextConverter& shown) {
    const std::string key = "key " + Quoted(finding.key, shown);
    switch (finding.what) {
        case IniSurprise::kBeforeFirstSection:
            return key + " stands before the first section, where a load ignores it";
        case IniSurprise::kUnderEmptySection:
            return key + " stands under an empty section name, where a load ignores it";
        case IniSurprise::kHidden:
            return key + InSection(finding, shown) + " is set again on line " +
                   std::to_string(finding.later_line) + ", which hides this value";
        case IniSurprise::kHashKey:
            return "a line starting with \"#\" is no comment: a load reads key " +
                   Quoted(finding.key, shown) + InSection(finding, shown);
        case IniSurprise::kNoHeaderBracket:
            return "a line starting with \"[\" without \"]\" is no header; a load passes over it";
        case IniSurprise::kNoEquals:
            return "a line without \"=\", which a load passes over";
    }
    // Reached only by a value outside the cases above. There is no default label, so a compiler
    // that warns about unhandled enumerators can point here when one is added.
    return "";
}

std::string DescribeEarlyStop(const vevore::ProfileSkip& skip, TextConverter& shown) {
    const std::string nothingAfter =
        skip.resumes == 0 ? ": a load reads no section or key after it"
                          : ": a load reads no section or key from here to line " +
                                std::to_string(skip.resumes);
    switch (skip.stop) {
        case vevore::ProfileSkip::kNamelessElement:
            return "an element without a name opens here (a \">\" outside a tag opens one, as in "
                   "a comment or a value holding \">\"), and what follows stands inside it" +
                   nothingAfter;
        case vevore::ProfileSkip::kUnclosedElement:
            return "element <" + shown.Replacing(skip.element) +
                   "> opens here and is not closed before what follows, which stands inside it" +
                   nothingAfter;
        // Leaves nothingAfter unused, because the zero byte ends the text itself and there is no
        // later line to resume at.
        case vevore::ProfileSkip::kZeroByte:
            return "a zero byte ends the text here: a load reads nothing after it";
        case vevore::ProfileSkip::kNoStop:
            break;
    }
    return "";
}

// Words one skip of an XML load. Which fields count depends on the kind: the section name for the
// first three, the key name for a repeated key, and for an early stop the fields that
// DescribeEarlyStop reads (stop, element, resumes).
std::string DescribeXmlSkip(const vevore::ProfileSkip& skip, TextConverter& shown) {
    const std::string section = "section " + Quoted(skip.section, shown);
    switch (skip.kind) {
        case vevore::ProfileSkip::kRepeatedSection:
            return section + " repeats one read before (letter case aside); a load stops here";
        case vevore::ProfileSkip::kKeyWithoutName:
            return "a key without a name or value in " + section + ", which a load skips";
        case vevore::ProfileSkip::kRepeatedKey:
            return "key " + Quoted(skip.key, shown) + " repeats one read before in " + section +
                   "; a load skips it";
        case vevore::ProfileSkip::kTruncated:
            return "the file ends inside an element, as if cut short";
        case vevore::ProfileSkip::kStopsEarly:
            return DescribeEarlyStop(skip, shown);
    }
    return "";
}

// The input as read, with a name the library can load it from: an input
// that can be read only once (standard input, a pipe) through a private copy.
class CheckedInput {
public:
    // Reads the input once, up front, and keeps the bytes. The order matters for input that can be
    // read only once: the copy is made from bytes_, so the read has to come first.
    explicit CheckedInput(const std::string& file) : file_(file) {
        if (ReadInput(file, &bytes_) == ReadStatus::kMissing) {
            throw ToolError(kExitFileError, file, "no such file");
        }
        // The library opens its input by name, and an XML check does so twice, in Load and in
        // ListProfileSkips. A pipe would have nothing left by then; the copy gives both the same
        // content.
        if (IsStandardStream(file) || !IsRegularFile(file)) copy_.emplace(bytes_);
    }

    const std::string& bytes() const { return bytes_; }
    // Without a copy this is the name the user gave. It is meant for opening the input, not for
    // messages, since with a copy it names the temporary file.
    const std::string& path() const { return copy_ ? copy_->path() : file_; }

    // Fills the profile, which the Check functions then compare with the input, so it has to run
    // before them.
    LoadedInput Load(const GlobalOptions& globals, CXmlProfile& profile) const {
        try {
            // The search for an early stop keeps its default of kSkip here, as CheckXml gets such
            // stops from ListProfileSkips.
            return LoadWithOptions(path(), globals, IfMissing::kFail, profile);
        } catch (const ToolError& error) {
            // An error raised while loading the copy would name the temporary file. Throwing it
            // anew with file_ names the input the user gave and keeps the exit code and the text.
            throw ToolError(error.code(), file_, error.what());
        }
    }

private:
    std::string file_;
    std::string bytes_;
    std::optional<TempFile> copy_;
};

// What check reports: a reason for each line it can point at, then what
// holds for the whole file.
struct Findings {
    std::vector<std::string> at_lines;  // "LINE: reason"
    std::vector<std::string> summary;
};

// Looks for surprises in the raw bytes rather than in the profile, because ignored and hidden
// lines leave no trace in what was loaded. The profile serves only to tell whether anything was
// read at all.
Findings CheckIni(const std::string& bytes, const LoadedInput& input, CXmlProfile& profile,
                  unsigned codepage) {
    Findings findings;
    TextConverter shown(IconvNameOf(codepage), TerminalCharset());
    for (const IniFinding& finding : vevore::FindIniSurprises(bytes)) {
        findings.at_lines.push_back(std::to_string(finding.line) + ": " +
                                    DescribeIniFinding(finding, shown));
    }
    // An empty file has no sections either but is no finding, hence the test of has_content. A
    // file holding just "a=1" is reported twice: at its line, as a key before the first section,
    // and here.
    if (input.has_content && profile.GetNumSections() == 0) {
        findings.summary.push_back("no key could be read from it");
    }
    return findings;
}

// Needs the profile already loaded from the same path, as both go to ListProfileSkips. Skips with
// a line go to at_lines, while what DescribeIncomplete says of the whole load becomes the summary.
Findings CheckXml(const CheckedInput& checked, const LoadedInput& input, CXmlProfile& profile,
                  unsigned codepage) {
    Findings findings;
    TextConverter shown(IconvNameOf(codepage), TerminalCharset());
    for (const vevore::ProfileSkip& skip :
         vevore::ListProfileSkips(profile, checked.path(), CXmlProfile::ENCODING_AUTO)) {
        findings.at_lines.push_back(std::to_string(skip.line) + ": " +
                                    DescribeXmlSkip(skip, shown));
    }
    findings.summary = DescribeIncomplete(profile, input);
    return findings;
}

// Loads first, since the form found by the load decides which check runs. Findings go to standard
// output as the command's result, not through Warn.
int RunCheck(const CheckArguments& args, const GlobalOptions& globals) {
    CXmlProfile profile;
    const CheckedInput checked(args.file);
    LoadedInput input = checked.Load(globals, profile);
    const char* name = args.file.c_str();
    const Findings findings = input.kind.format == FileFormat::kIni
                                  ? CheckIni(checked.bytes(), input, profile, globals.codepage)
                                  : CheckXml(checked, input, profile, globals.codepage);
    // No space follows the first colon because the entry starts with its line number: "a.ini" and
    // "3: reason" give "a.ini:3: reason".
    for (const std::string& line : findings.at_lines) std::printf("%s:%s\n", name, line.c_str());
    std::printf("%s: %s%s, %u section(s), %zu key(s)\n", name, DescribeFormat(input.kind.format),
                input.kind.utf16 ? " (UTF-16)" : "", profile.GetNumSections(), CountKeys(profile));
    for (const std::string& line : findings.summary) std::printf("%s: %s\n", name, line.c_str());
    // The line with the counts is printed either way and does not matter here; one entry in either
    // list is enough to withhold "ok" and change the exit code.
    const bool clean = findings.at_lines.empty() && findings.summary.empty();
    if (clean) std::printf("%s: ok\n", name);
    // The printf results are not looked at, and buffered output may fail only when it is written
    // out, as on a full disk. Without this flush the command could report success for a report
    // that was cut short.
    if (std::fflush(stdout) != 0) {
        throw ToolError(kExitFileError, "-", "cannot write standard output");
    }
    // Findings share the exit code of a failed lookup, the 1 that the help text promises, so a
    // script can tell them from a file that could not be read.
    return clean ? kExitDone : kExitNotFound;
}

}  // namespace

Command AddCheckCommand(CLI::App& app) {
    // The parser stores FILE through a reference to args->file, after this function has returned.
    // The shared pointer captured by the runner keeps that string alive until then; a local struct
    // would leave the reference dangling.
    auto args = std::make_shared<CheckArguments>();
    CLI::App* sub = app.add_subcommand(
        "check",
        "Load a file and report what the load skips or reads otherwise than the file seems to "
        "say. INI: one line \"FILE:LINE: reason\" for each key before the first section or "
        "under an empty section name, each value hidden by the same key later in its section, "
        "each line starting with \"#\" that holds \"=\" (a key, not a comment), and each line "
        "without \"=\" (other than \"#\" lines). XML profile: the same for repeated sections "
        "and keys, keys without a name or value, the place after which a load reads nothing "
        "although the file goes on (a \">\" outside a tag, as in a comment or a value holding "
        "\">\", an element left open, a zero byte) or nothing up to a later line (where an end "
        "tag too many brings it back), and a file that ends inside an element. "
        "Then the summary. Exit 1 when anything was reported.");
    sub->add_option("FILE", args->file, "Profile file (XML profile or INI; - reads standard input)")
        ->required();
    return {sub, [args](const GlobalOptions& globals) { return RunCheck(*args, globals); }};
}

}  // namespace vevore_tool

// Loading a profile from a file or standard input, and saving it back, in
// either file form. Everything is read and written by the library; this
// layer picks the form, the encoding and the library call, and turns the
// library's results into ToolErrors with a reason.
#ifndef VEVORE_TOOLS_PROFILE_IO_H
#define VEVORE_TOOLS_PROFILE_IO_H

#include <vevore/vevore.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "file_format.h"

namespace vevore_tool {

// What a load found out about its input.
struct LoadedInput {
    FileKind kind;
    bool exists = true;        // false: the file was missing and that was allowed
    bool has_content = false;  // the input held something besides blanks and a mark
    std::size_t ini_entry_lines = 0;  // INI only: the most keys a load could keep
    // XML, when looked for (StopSearch::kFind): the line after which a load
    // reads no section or key although the file goes on (see vevore check);
    // 0 when it reads to the end.
    std::size_t stop_line = 0;
    // And the line where a load reads a section or key again after it (an
    // end tag too many brought it back), 0 when it reads none after.
    std::size_t stop_resumes = 0;
};

enum class IfMissing { kFail, kStartEmpty };

// Whether a load of an XML profile also looks for an early stop, which
// costs a second read and scan of the file.
enum class StopSearch { kSkip, kFind };

// Enough of the start of a file to tell its form, unless blanks fill it: an
// XML profile is then left to the library to read, INI text is read whole.
constexpr std::size_t kFormatProbeBytes = 64 * 1024;

// Fills profile from the file name ("-": standard input). The form comes
// from the content unless forced; an empty file (no byte at all) is taken
// like a missing one, in the form of a new file (FormatOfNewFile). Throws
// ToolError (file error) for a missing file (unless kStartEmpty), an
// unreadable one, UTF-16 text without its mark, or XML that is not a
// profile. A load that skipped something still returns; see
// DescribeIncomplete.
LoadedInput LoadProfile(const std::string& name, std::optional<FileFormat> forced,
                        IfMissing if_missing, CXmlProfile& profile,
                        StopSearch stops = StopSearch::kSkip);

// Writes the whole profile to the file name ("-": standard output) in the
// given form and encoding. The library replaces a file safely: on failure
// the old file stays whole. Throws ToolError (file error) on failure.
void SaveProfile(CXmlProfile& profile, const std::string& name, FileKind kind);

// One line for each thing the last load skipped, or that a save would leave
// out; empty when the profile would be written back whole.
std::vector<std::string> DescribeSkipped(CXmlProfile& profile);

// The early stop found (LoadedInput::stop_line, not 0), in words.
std::string DescribeStop(const LoadedInput& input);

// DescribeSkipped, an early stop found (LoadedInput::stop_line), and for
// INI text what the load dropped without counting it: entries no key came
// out of (before the first section, under an empty section name, or a
// repeated key), or text of which no key could be read.
std::vector<std::string> DescribeIncomplete(CXmlProfile& profile, const LoadedInput& input);

// DescribeIncomplete less what only a save would drop: what a reader of the
// file misses.
std::vector<std::string> DescribeReadGaps(CXmlProfile& profile, const LoadedInput& input);

// The keys of all sections.
std::size_t CountKeys(CXmlProfile& profile);

}  // namespace vevore_tool

#endif

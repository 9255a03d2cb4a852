#include "edit_in_place.h"

#include <vevore/file_replace.h>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "file_access.h"
#include "temp_file.h"
#include "tool_error.h"

namespace vevore_tool {
namespace {

void RequireWholeLoad(const std::string& file, CXmlProfile& profile, const LoadedInput& input) {
    static const char kAdvice[] = "; not rewriting it (see vevore check; --force rewrites it)";
    std::vector<std::string> skipped = DescribeIncomplete(profile, input);
    if (!skipped.empty()) throw ToolError(kExitNotFound, file, skipped.front() + kAdvice);
}

// The form of the file as read: a missing or empty file takes the form a
// new one would, as LoadProfile decides it.
FileFormat FormatOf(const std::string& name, bool missing, const std::string& bytes,
                    const GlobalOptions& globals) {
    if (std::optional<FileFormat> forced = globals.InputFormat()) return *forced;
    if (missing || bytes.empty()) return FormatOfNewFile(name);
    return DetectFileKind(bytes).format;
}

// Replaces the file by the edited bytes through the library's crash-safe
// replace. The unchanged runs are written from the bytes read, never copied
// first.
void ReplaceWithEdit(const std::string& path, std::string_view bytes,
                     const std::vector<vevore::ByteSplice>& splices) {
    std::vector<std::string_view> pieces;
    pieces.reserve(splices.size() * 2 + 1);
    std::size_t copied = 0;
    for (const vevore::ByteSplice& splice : splices) {
        pieces.push_back(bytes.substr(copied, splice.begin - copied));
        pieces.push_back(splice.text);
        copied = splice.end;
    }
    pieces.push_back(bytes.substr(copied));
    if (!vevore::ReplaceFileContent(path, pieces)) {
        throw ToolError(kExitFileError, path, DescribeWriteFailure(path));
    }
}

void EditIni(const EditRequest& request, const std::string& bytes, const Edit& edit) {
    const vevore::IniEditResult edited = edit.ini(bytes);
    if (IsStandardStream(request.file)) {
        WriteStandardOutput(vevore::ApplyIniEdit(bytes, edited));
    } else {
        ReplaceWithEdit(request.file, bytes, edited.splices);
    }
}

// The library loads XML from a file only: standard input, already read,
// goes through a private copy, and errors still name "-".
LoadedInput LoadXml(const EditRequest& request, const std::string& bytes,
                    const GlobalOptions& globals, CXmlProfile& profile) {
    if (!IsStandardStream(request.file)) {
        return LoadWithOptions(request.file, globals, request.if_missing, profile, StopSearch::kFind);
    }
    TempFile copy(bytes);
    try {
        return LoadWithOptions(copy.path(), globals, request.if_missing, profile, StopSearch::kFind);
    } catch (const ToolError& error) {
        throw ToolError(error.code(), request.file, error.what());
    }
}

// Makes the edit in the bytes of an XML profile file when it can (see
// Edit::xml_splice); false leaves the file as it was, for a load and a save
// to do the edit, or to refuse it. A load that skipped something is left to
// them too: they refuse it, or rewrite it when forced.
bool SpliceXml(const EditRequest& request, std::string& bytes, bool whole, const Edit& edit) {
    if (!edit.xml_splice || IsStandardStream(request.file) || !IsRegularFile(request.file)) {
        return false;
    }
    if (!whole && ReadInput(request.file, &bytes) != ReadStatus::kRead) return false;
    CXmlProfile loaded;
    std::optional<vevore::ByteSplice> splice = edit.xml_splice(loaded, bytes);
    if (!splice || !DescribeSkipped(loaded).empty()) return false;
    ReplaceWithEdit(request.file, bytes, {std::move(*splice)});
    return true;
}

}  // namespace

void RequireIniEditDone(const vevore::IniEditResult& result, const std::string& file,
                        const std::string& section, const std::string& key) {
    using vevore::IniEditOutcome;
    const std::string& shown = result.section_name.empty() ? section : result.section_name;
    switch (result.outcome) {
        case IniEditOutcome::kDone:
            return;
        case IniEditOutcome::kNoSection:
            throw ToolError(kExitNotFound, file, "no section " + QuoteSection(shown));
        case IniEditOutcome::kNoKey:
            throw ToolError(kExitNotFound, file, "no " + QuoteKey(shown, key));
        case IniEditOutcome::kUnencodable:
            throw ToolError(kExitUsage, file,
                            "the section name, key name or value holds bytes that are no "
                            "character of the code page, which the file's encoding cannot hold");
        case IniEditOutcome::kEndsInLeadByte:
            throw ToolError(kExitNotFound, file,
                            "the file ends in a lead byte without its trail byte, which a line "
                            "added after it would pair with; not adding one");
        case IniEditOutcome::kOddUtf16:
            throw ToolError(kExitFileError, file,
                            "UTF-16 text of an odd number of bytes; not editing it");
    }
}

void EditInPlace(const EditRequest& request, const GlobalOptions& globals, const Edit& edit) {
    if (!IsStandardStream(request.file) && IsReadOnlyFile(request.file)) {
        throw ToolError(kExitFileError, request.file, "read-only file");
    }
    // Taken before the read and held until the replace below is in place.
    std::unique_ptr<FileLock> lock = LockForEdit(request.file, globals, request.if_missing);
    // The start tells the form; an XML profile is then read by the library
    // itself, so only INI text is read whole here.
    std::string bytes;
    bool whole = false;
    const bool missing =
        ReadInputStart(request.file, kFormatProbeBytes, &bytes, &whole) == ReadStatus::kMissing;
    if (missing && request.if_missing == IfMissing::kFail) {
        throw ToolError(kExitFileError, request.file, "no such file");
    }
    FileFormat format = FormatOf(request.file, missing, bytes, globals);
    if (!whole && format == FileFormat::kIni) {
        // Blanks may fill the start: the whole text has the last word.
        ReadInput(request.file, &bytes);
        format = FormatOf(request.file, missing, bytes, globals);
    }
    if (format == FileFormat::kIni) {
        EditIni(request, bytes, edit);
        return;
    }
    if (!missing && !bytes.empty() && SpliceXml(request, bytes, whole, edit)) return;
    CXmlProfile profile;
    LoadedInput input = LoadXml(request, bytes, globals, profile);
    if (!request.force) RequireWholeLoad(request.file, profile, input);
    edit.profile(profile, input.kind);
    SaveProfile(profile, request.file, input.kind);
}

}  // namespace vevore_tool

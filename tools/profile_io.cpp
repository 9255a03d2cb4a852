#include "profile_io.h"

#include <vevore/profile_check.h>
#include <vevore/xml_root_name.h>

#include <string_view>
#include <utility>

#include "file_access.h"
#include "profile_walk.h"
#include "temp_file.h"
#include "tool_error.h"

namespace vevore_tool {
namespace {

CXmlProfile::ENCODING EncodingOf(const FileKind& kind) {
    return kind.utf16 ? CXmlProfile::ENCODING_UNICODE : CXmlProfile::ENCODING_ANSI;
}

bool HasContent(const std::string& bytes) {
    static const char kNothing[] = " \t\r\n\v\f\xFF\xFE\xEF\xBB\xBF";
    // sizeof includes the terminating zero, so zero bytes count as nothing too.
    return bytes.find_first_not_of(kNothing, 0, sizeof kNothing) != std::string::npos;
}

// True when the document's first element carries the profile's root name,
// told as Load tells it. The library accepts any other document as an empty
// profile, which the tool must not take for one (it would overwrite the
// file).
bool RootIsProfile(const std::string& path, const CXmlProfile& profile) {
    return vevore::ReadXmlRootName(path, CXmlParser::ENCODING_AUTO) == profile.m_strTagProfile;
}

// The first early stop that the profile check finds in the file, into
// input (stop_line 0 for none).
void FindStop(const std::string& path, const CXmlProfile& profile, LoadedInput& input) {
    for (const vevore::ProfileSkip& skip :
         vevore::ListProfileSkips(profile, path, CXmlProfile::ENCODING_AUTO)) {
        if (skip.kind != vevore::ProfileSkip::kStopsEarly) continue;
        input.stop_line = skip.line;
        input.stop_resumes = skip.resumes;
        return;
    }
}

void LoadXml(const std::string& path, const std::string& shown, CXmlProfile& profile,
             StopSearch stops, LoadedInput& input) {
    int loaded = profile.Load(path.c_str(), CXmlProfile::ENCODING_AUTO);
    if (!loaded && !profile.m_bDupSection) {
        throw ToolError(kExitFileError, shown, "not a profile (no XML text could be read)");
    }
    if (loaded && profile.GetNumSections() == 0 && !RootIsProfile(path, profile)) {
        throw ToolError(
            kExitFileError, shown,
            "not a profile (its first element is not <" + profile.m_strTagProfile + ">)");
    }
    if (stops == StopSearch::kFind) FindStop(path, profile, input);
}

bool HasWritableKey(CXmlProfile& profile) {
    bool found = false;
    ForEachSection(profile, [&](CXmlProfileSection& section) {
        ForEachKey(section, [&](CXmlProfileKey& key) {
            if (!key.m_strName.empty() && !key.m_strValue.empty()) found = true;
        });
    });
    return found;
}

void SaveToPath(CXmlProfile& profile, const std::string& path, const std::string& shown,
                const FileKind& kind) {
    bool saved;
    if (kind.format == FileFormat::kXml) {
        saved = profile.Save(path.c_str(), EncodingOf(kind)) != 0;
    } else {
        // SaveIni yields 0 for a profile without a writable key, having
        // written an empty file: that is a success.
        saved = profile.SaveIni(path.c_str(), EncodingOf(kind)) != 0 ||
                (!HasWritableKey(profile) && FileSizeOrMinusOne(path) == 0);
    }
    if (!saved) throw ToolError(kExitFileError, shown, DescribeWriteFailure(path));
}

}  // namespace

LoadedInput LoadProfile(const std::string& name, std::optional<FileFormat> forced,
                        IfMissing if_missing, CXmlProfile& profile, StopSearch stops) {
    LoadedInput input;
    std::string bytes;
    // The start tells the form; an XML profile is then read by the library
    // itself, so only INI text (which is counted here) is read whole.
    bool whole = false;
    bool missing = ReadInputStart(name, kFormatProbeBytes, &bytes, &whole) == ReadStatus::kMissing;
    if (missing && if_missing == IfMissing::kFail) {
        throw ToolError(kExitFileError, name, "no such file");
    }
    if (missing || bytes.empty()) {
        // Nothing to keep: the file takes the form a new one would.
        input.exists = !missing;
        input.kind.format = forced.value_or(FormatOfNewFile(name));
        return input;
    }
    input.kind = DetectFileKind(bytes);
    if (forced) input.kind.format = *forced;
    input.has_content = HasContent(bytes);
    if (!whole && (input.kind.format == FileFormat::kIni || !input.has_content)) {
        ReadInput(name, &bytes);
        input.kind = DetectFileKind(bytes);
        if (forced) input.kind.format = *forced;
        input.has_content = HasContent(bytes);
    }
    if (input.kind.format == FileFormat::kXml && !input.kind.utf16 && IsUtf16XmlWithoutMark(bytes)) {
        throw ToolError(kExitFileError, name,
                        "UTF-16 text without a byte order mark; add FF FE at its start to read it");
    }
    if (input.kind.format == FileFormat::kIni) {
        // Read whole already: loaded from the bytes just counted, not read again.
        input.ini_entry_lines = vevore::CountIniEntryLines(bytes);
        profile.LoadInitMem(std::move(bytes));
        return input;
    }

    // What cannot be read twice (standard input, a pipe) is loaded from the
    // bytes already read.
    if (IsStandardStream(name) || !IsRegularFile(name)) {
        // The library loads XML from a file name only.
        TempFile copy(bytes);
        LoadXml(copy.path(), name, profile, stops, input);
    } else {
        LoadXml(name, name, profile, stops, input);
    }
    return input;
}

void SaveProfile(CXmlProfile& profile, const std::string& name, FileKind kind) {
    if (!IsStandardStream(name)) {
        SaveToPath(profile, name, name, kind);
        return;
    }
    TempFile out;
    SaveToPath(profile, out.path(), name, kind);
    std::string bytes;
    ReadInput(out.path(), &bytes);
    WriteStandardOutput(bytes);
}

namespace {

// What the load itself skipped, leaving out what only a save would drop.
std::vector<std::string> DescribeLoadSkipped(CXmlProfile& profile) {
    std::vector<std::string> lines;
    if (profile.m_nDupKeys > 0) {
        lines.push_back(std::to_string(profile.m_nDupKeys) + " repeated key(s) skipped");
    }
    if (profile.m_nBadKeys > 0) {
        lines.push_back(std::to_string(profile.m_nBadKeys) +
                        " key(s) without a name or value skipped");
    }
    if (profile.m_bDupSection) {
        lines.push_back("a section name repeats; reading stopped there, after " +
                        std::to_string(profile.GetNumSections()) + " section(s)");
    }
    return lines;
}

void AddEarlyStop(const LoadedInput& input, std::vector<std::string>& lines) {
    if (input.stop_line != 0) lines.push_back(DescribeStop(input));
}

// For INI text, what the load dropped without counting it.
void AddIniGaps(CXmlProfile& profile, const LoadedInput& input, std::vector<std::string>& lines) {
    if (input.kind.format != FileFormat::kIni) return;
    std::size_t keys = CountKeys(profile);
    if (keys < input.ini_entry_lines) {
        lines.push_back(std::to_string(input.ini_entry_lines - keys) +
                        " INI entries are not kept (before the first section, under an empty "
                        "section name, or a repeated key)");
    } else if (input.has_content && profile.GetNumSections() == 0) {
        lines.push_back("no key could be read from it");
    }
}

}  // namespace

std::vector<std::string> DescribeSkipped(CXmlProfile& profile) {
    std::vector<std::string> lines = DescribeLoadSkipped(profile);
    if (!profile.Validate()) {
        lines.push_back(
            "holds keys without a name or value (or a section without a name), "
            "which a save leaves out");
    }
    return lines;
}

std::string DescribeStop(const LoadedInput& input) {
    const std::string from = std::to_string(input.stop_line);
    if (input.stop_resumes == 0) {
        return "a load reads no section or key after line " + from + ", though the file goes on";
    }
    return "a load reads no section or key from line " + from + " to line " +
           std::to_string(input.stop_resumes) + ", though the file holds some there";
}

std::vector<std::string> DescribeIncomplete(CXmlProfile& profile, const LoadedInput& input) {
    std::vector<std::string> lines;
    AddEarlyStop(input, lines);
    for (std::string& line : DescribeSkipped(profile)) lines.push_back(std::move(line));
    AddIniGaps(profile, input, lines);
    return lines;
}

std::vector<std::string> DescribeReadGaps(CXmlProfile& profile, const LoadedInput& input) {
    std::vector<std::string> lines;
    AddEarlyStop(input, lines);
    for (std::string& line : DescribeLoadSkipped(profile)) lines.push_back(std::move(line));
    AddIniGaps(profile, input, lines);
    return lines;
}

std::size_t CountKeys(CXmlProfile& profile) {
    std::size_t count = 0;
    ForEachSection(profile, [&](CXmlProfileSection& section) {
        ForEachKey(section, [&](CXmlProfileKey&) { ++count; });
    });
    return count;
}

}  // namespace vevore_tool

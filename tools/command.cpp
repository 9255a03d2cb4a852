/*
 * Stands between the commands and the profile library: settles the input form, loads and locks
 * files, looks up nodes and words the messages. For a read-modify-write the pointer from
 * LockForEdit has to be held until the save is done, since the lock belongs to it. The Require
 * functions turn a null lookup into a thrown ToolError, so a caller can use their result
 * unchecked. Warnings pass through Warn, whose record of what was printed lasts as long as the
 * process.
 */
#include "command.h"

#include <cstdio>
#include <set>

#include "file_access.h"
#include "profile_io.h"
#include "tool_error.h"

namespace vevore_tool {

std::optional<FileFormat> GlobalOptions::InputFormat() const {
    if (input_format.empty()) return std::nullopt;
    return ParseFormatName(input_format);
}

LoadedInput LoadWithOptions(const std::string& file, const GlobalOptions& globals,
                            IfMissing if_missing, CXmlProfile& profile, StopSearch stops) {
    return LoadProfile(file, globals.InputFormat(), if_missing, profile, stops);
}

std::unique_ptr<FileLock> LockForEdit(const std::string& file, const GlobalOptions& globals,
                                      IfMissing if_missing) {
    // Null means there is nothing to lock, not that locking failed, so callers must not treat it
    // as an error.
    if (IsStandardStream(file)) return nullptr;
    IfLockedFileMissing create = if_missing == IfMissing::kStartEmpty
                                     ? IfLockedFileMissing::kCreate
                                     : IfLockedFileMissing::kSkip;
    return std::make_unique<FileLock>(file, globals.wait_seconds, create);
}

void Warn(const std::string& file, const std::string& text) {
    static std::set<std::string> given;
    // The line break keeps the two parts apart: file "a" with text "bc" and file "ab" with text
    // "c" would otherwise share the entry "abc", and the second warning would be lost.
    if (!given.insert(file + '\n' + text).second) return;
    std::fprintf(stderr, "vevore: %s: warning: %s\n", file.c_str(), text.c_str());
}

void WarnIfIncomplete(const std::string& file, CXmlProfile& profile, const LoadedInput& input) {
    for (const std::string& line : DescribeReadGaps(profile, input)) Warn(file, line);
}

CXmlProfile::SectionNode* RequireSection(CXmlProfile& profile, const std::string& file,
                                         const std::string& section) {
    CXmlProfile::SectionNode* node = profile.FindSection(section.c_str());
    if (node == nullptr)
        throw ToolError(kExitNotFound, file, "no section " + QuoteSection(section));
    return node;
}

CXmlProfile::KeyNode* RequireKey(CXmlProfile& profile, CXmlProfile::SectionNode* node,
                                 const std::string& file, const std::string& key) {
    CXmlProfile::KeyNode* found = profile.FindKey(node, key.c_str());
    if (found == nullptr) {
        // The node must not be null, as it is read here for the section's name; a node from
        // RequireSection meets that.
        throw ToolError(kExitNotFound, file, "no " + QuoteKey(node->m_pData->m_strName, key));
    }
    return found;
}

std::string QuoteSection(const std::string& section) { return "[" + section + "]"; }

std::string QuoteKey(const std::string& section, const std::string& key) {
    return "key \"" + key + "\" in " + QuoteSection(section);
}

}  // namespace vevore_tool

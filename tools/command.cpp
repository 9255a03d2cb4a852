#include "command.h"

#include <cstdio>

#include "profile_io.h"
#include "tool_error.h"

namespace vevore_tool {

std::optional<FileFormat> GlobalOptions::InputFormat() const {
    if (input_format.empty()) return std::nullopt;
    return ParseFormatName(input_format);
}

LoadedInput LoadWithOptions(const std::string& file, const GlobalOptions& globals,
                            IfMissing if_missing, CXmlProfile& profile) {
    return LoadProfile(file, globals.InputFormat(), if_missing, globals.codepage, profile);
}

void WarnIfIncomplete(const std::string& file, CXmlProfile& profile, const LoadedInput& input) {
    for (const std::string& line : DescribeIncomplete(profile, input)) {
        std::fprintf(stderr, "vevore: %s: warning: %s\n", file.c_str(), line.c_str());
    }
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
        throw ToolError(kExitNotFound, file, "no " + QuoteKey(node->m_pData->m_strName, key));
    }
    return found;
}

std::string QuoteSection(const std::string& section) { return "[" + section + "]"; }

std::string QuoteKey(const std::string& section, const std::string& key) {
    return "key \"" + key + "\" in " + QuoteSection(section);
}

}  // namespace vevore_tool

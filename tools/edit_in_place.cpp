#include "edit_in_place.h"

#include "file_access.h"
#include "tool_error.h"

namespace vevore_tool {
namespace {

void RequireWholeLoad(const std::string& file, CXmlProfile& profile, const LoadedInput& input) {
    static const char kAdvice[] = "; not rewriting it (see vevore check; --force rewrites it)";
    std::vector<std::string> skipped = DescribeIncomplete(profile, input);
    if (!skipped.empty()) throw ToolError(kExitFileError, file, skipped.front() + kAdvice);
}

}  // namespace

void EditInPlace(const EditRequest& request, const GlobalOptions& globals,
                 const std::function<void(CXmlProfile&, const FileKind&)>& change) {
    if (!IsStandardStream(request.file) && IsReadOnlyFile(request.file)) {
        throw ToolError(kExitFileError, request.file, "read-only file");
    }
    CXmlProfile profile;
    LoadedInput input =
        LoadWithOptions(request.file, globals, request.if_missing, profile);
    if (!request.force) RequireWholeLoad(request.file, profile, input);
    change(profile, input.kind);
    SaveProfile(profile, request.file, input.kind);
}

}  // namespace vevore_tool

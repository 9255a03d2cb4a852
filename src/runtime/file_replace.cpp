// ReplaceFileContent and ResolveSaveTarget (vevore/file_replace.h): the saves' own
// replace and link rule, from the platform layer.
#include "vevore/file_replace.h"

#include <optional>

#include "base/path_text.h"
#include "platform/platform.h"

namespace vevore {

SaveTarget ResolveSaveTarget(std::string_view name) {
    SaveTarget target;
    const std::optional<std::string> path = PathText(name);
    if (!path) return target;
    switch (platform::ResolveWriteTarget(path->c_str(), &target.path)) {
        case platform::WriteTarget::kFound:
            target.kind = SaveTargetKind::kFound;
            return target;
        case platform::WriteTarget::kForeignLink:
            target.kind = SaveTargetKind::kForeignLink;
            break;
        case platform::WriteTarget::kUnresolved:
            break;
    }
    target.path.clear();
    return target;
}

bool ReplaceFileContent(std::string_view name, const std::vector<std::string_view>& pieces) {
    const std::optional<std::string> path = PathText(name);
    if (!path) return false;
    const platform::FileHandle file = platform::OpenReplace(path->c_str());
    if (!platform::IsValid(file)) return false;
    for (const std::string_view piece : pieces) {
        if (!platform::WriteAllBytes(file, piece.data(), piece.size())) {
            platform::AbortReplace(file);
            return false;
        }
    }
    return platform::CommitReplace(file, true);
}

}  // namespace vevore

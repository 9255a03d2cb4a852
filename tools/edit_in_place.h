// Changing a profile file in place: load, change, save in the file's own
// form and encoding. Shared by `set` and `del`.
#ifndef VEVORE_TOOLS_EDIT_IN_PLACE_H
#define VEVORE_TOOLS_EDIT_IN_PLACE_H

#include <vevore/vevore.h>

#include <functional>
#include <string>

#include "command.h"
#include "file_format.h"
#include "profile_io.h"

namespace vevore_tool {

struct EditRequest {
    std::string file;    // "-": read standard input, write standard output
    bool force = false;  // rewrite even when the load skipped something
    IfMissing if_missing = IfMissing::kFail;
};

// Loads the file, lets change() alter the profile (it throws ToolError to
// refuse) and saves it back safely. Refused before anything is read: a file
// that may not be written. Refused after the load unless forced: a file
// that was not read whole (a rewrite would drop what the load skipped or
// dropped, see DescribeIncomplete), and INI text of which not one key could
// be read.
void EditInPlace(const EditRequest& request, const GlobalOptions& globals,
                 const std::function<void(CXmlProfile&, const FileKind&)>& change);

}  // namespace vevore_tool

#endif

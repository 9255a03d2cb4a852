// Changing a profile file in place, in the file's own form and encoding.
// Shared by `set` and `del`.
//
// INI text is edited as text: the edit rewrites the lines it must (see
// vevore/ini_edit.h) and every other byte is copied, so nothing a load
// passes over is lost. An XML profile is loaded, changed and saved whole,
// unless the edit can be made in its bytes (Edit::xml_splice).
#ifndef VEVORE_TOOLS_EDIT_IN_PLACE_H
#define VEVORE_TOOLS_EDIT_IN_PLACE_H

#include <vevore/byte_splice.h>
#include <vevore/ini_edit.h>
#include <vevore/vevore.h>

#include <functional>
#include <optional>
#include <string>

#include "command.h"
#include "file_format.h"
#include "profile_io.h"

namespace vevore_tool {

struct EditRequest {
    std::string file;    // "-": read standard input, write standard output
    bool force = false;  // XML: rewrite even when the load skipped something
    IfMissing if_missing = IfMissing::kFail;
};

// One edit, in the terms of either form. Both throw ToolError to refuse.
struct Edit {
    // INI: the changes to the file's bytes (empty for a new file), done.
    std::function<vevore::IniEditResult(const std::string& bytes)> ini;
    // XML profile: the change to the loaded profile.
    std::function<void(CXmlProfile&, const FileKind&)> profile;
    // XML profile, optional: the same change made in the bytes of a file
    // (see vevore/xml_value_splice.h), loading them into the fresh profile
    // given; nothing when it cannot be made so, and then the profile is
    // loaded, changed and saved as usual. Used only when that load would
    // skip nothing.
    std::function<std::optional<vevore::ByteSplice>(CXmlProfile& loaded,
                                                    const std::string& bytes)>
        xml_splice;
};

// Reads the file under an exclusive lock, applies the edit and replaces the
// file crash-safely while the lock is held. Refused before anything is
// read: a file that may not be written. An XML profile that was not read
// whole is refused unless forced (a rewrite would drop what the load
// skipped, see DescribeIncomplete).
void EditInPlace(const EditRequest& request, const GlobalOptions& globals, const Edit& edit);

// Throws the ToolError for an INI edit that was not done (missing section
// or key: exit 1, a name or value the encoding cannot hold: exit 2, text
// that cannot be edited safely: exit 1 or 3).
void RequireIniEditDone(const vevore::IniEditResult& result, const std::string& file,
                        const std::string& section, const std::string& key);

}  // namespace vevore_tool

#endif

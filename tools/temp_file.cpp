#include "temp_file.h"

#include <vevore/file_replace.h>

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "tool_error.h"

namespace vevore_tool {
namespace {

std::string TempFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

}  // namespace

TempFile::TempFile(const std::string& content) {
    std::string pattern = TempFolder() + "/vevore-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) throw ToolError(kExitFileError, TempFolder(), "cannot create a temporary file");
    ::close(fd);
    // The library's replace writes the content: the name stays this user's
    // own file (mode 0600, as mkstemp made it), never one another user put
    // there, and it is complete once in place.
    if (!content.empty() && !vevore::ReplaceFileContent(name.data(), {content})) {
        ::unlink(name.data());
        throw ToolError(kExitFileError, TempFolder(), "cannot write a temporary file");
    }
    path_ = name.data();
}

TempFile::~TempFile() { ::unlink(path_.c_str()); }

}  // namespace vevore_tool

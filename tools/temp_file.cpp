/*
 * Makes a uniquely named file, fills it through the descriptor that created it and keeps just the
 * path, which the destructor unlinks.
 */
#include "temp_file.h"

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

bool WriteFully(int fd, const std::string& bytes) {
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace

TempFile::TempFile(const std::string& content) {
    std::string pattern = TempFolder() + "/vevore-XXXXXX";
    // mkstemp overwrites the X's in place, so it needs a writable, zero-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) throw ToolError(kExitFileError, TempFolder(), "cannot create a temporary file");
    bool written = WriteFully(fd, content);
    if (::close(fd) != 0) written = false;
    // No destructor runs when a constructor throws, so the file is removed here.
    if (!written) {
        ::unlink(name.data());
        throw ToolError(kExitFileError, TempFolder(), "cannot write a temporary file");
    }
    path_ = name.data();
}

TempFile::~TempFile() { ::unlink(path_.c_str()); }

}  // namespace vevore_tool

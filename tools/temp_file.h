// A private temporary file for the library calls that only take a file name
// (loading an XML profile read from standard input, saving a profile that
// goes to standard output).
#ifndef VEVORE_TOOLS_TEMP_FILE_H
#define VEVORE_TOOLS_TEMP_FILE_H

#include <string>

namespace vevore_tool {

// Created by mkstemp in $TMPDIR (or /tmp), readable and writable by this
// user only, holding the given bytes, which the library's replace
// (vevore::ReplaceFileContent) writes under that name: in a sticky folder such as
// /tmp no other user can take the name away, and the replace follows no
// link another user planted there. Removed when the object goes. Throws
// ToolError (file error) when it cannot be created or written.
class TempFile {
public:
    explicit TempFile(const std::string& content = std::string());
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace vevore_tool

#endif

// Which of the two file forms a profile is in, and how that is told from the
// bytes of a file or from a file name.
#ifndef VEVORE_TOOLS_FILE_FORMAT_H
#define VEVORE_TOOLS_FILE_FORMAT_H

#include <optional>
#include <string>

namespace vevore_tool {

enum class FileFormat { kXml, kIni };

// The form and text encoding of a profile file.
struct FileKind {
    FileFormat format = FileFormat::kXml;
    bool utf16 = false;  // UTF-16LE with FF FE first; otherwise the ANSI code page
};

// Tells the form from the content: after a FF FE (UTF-16LE) or EF BB BF mark,
// a first non-blank character "<" means an XML profile file, anything else
// (an empty file included) INI text.
FileKind DetectFileKind(const std::string& bytes);

// True when the text starts, after UTF-16LE blanks, with "<" as UTF-16LE
// but has no FF FE mark: an XML profile that the library would read as code
// page text.
bool IsUtf16XmlWithoutMark(const std::string& bytes);

// "ini" or "xml" (any letter case) as a format; nothing for other names.
std::optional<FileFormat> ParseFormatName(const std::string& name);

// The format a file name's extension stands for (".ini" or ".xml", any
// letter case); nothing for other names.
std::optional<FileFormat> FormatFromExtension(const std::string& path);

// The form a new (or empty) file takes: an XML profile for a ".xml" name
// (any letter case), INI text for every other name.
FileFormat FormatOfNewFile(const std::string& path);

// "INI" or "XML profile", for messages.
const char* DescribeFormat(FileFormat format);

}  // namespace vevore_tool

#endif

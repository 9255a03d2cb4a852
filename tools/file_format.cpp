/*
 * Decides between XML and INI, either from the first bytes of a file or from its name.
 * DetectFileKind skips a mark and blanks and looks at one character, so it needs only the start of
 * the content. The name functions all go through ParseFormatName, which ignores letter case.
 */
#include "file_format.h"

#include <cctype>

namespace vevore_tool {
namespace {

bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool StartsWith(const std::string& bytes, const char* prefix, std::size_t length) {
    return bytes.size() >= length && bytes.compare(0, length, prefix, length) == 0;
}

std::string Lower(std::string text) {
    // tolower is undefined for negative values, which a plain char above 0x7F can have.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The first non-blank UTF-16LE unit from offset on, or 0 when there is none.
unsigned FirstNonBlankUnit(const std::string& bytes, std::size_t offset) {
    // An odd last byte makes no unit and is left out.
    for (std::size_t i = offset; i + 1 < bytes.size(); i += 2) {
        unsigned unit = static_cast<unsigned char>(bytes[i]) |
                        static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        // Units above 0xFF are told apart before the cast: 0x0120 would otherwise be cut to 0x20
        // and pass for a space.
        if (unit > 0xFF || !IsBlank(static_cast<unsigned char>(unit))) return unit;
    }
    return 0;
}

unsigned char FirstNonBlankByte(const std::string& bytes, std::size_t offset) {
    for (std::size_t i = offset; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (!IsBlank(c)) return c;
    }
    return 0;
}

}  // namespace

FileKind DetectFileKind(const std::string& bytes) {
    FileKind kind;
    bool xml;
    if (StartsWith(bytes, "\xFF\xFE", 2)) {
        kind.utf16 = true;
        xml = FirstNonBlankUnit(bytes, 2) == '<';
    } else {
        // Without a mark the search starts at the first byte.
        std::size_t offset = StartsWith(bytes, "\xEF\xBB\xBF", 3) ? 3 : 0;
        xml = FirstNonBlankByte(bytes, offset) == '<';
    }
    kind.format = xml ? FileFormat::kXml : FileFormat::kIni;
    return kind;
}

bool IsUtf16XmlWithoutMark(const std::string& bytes) { return FirstNonBlankUnit(bytes, 0) == '<'; }

std::optional<FileFormat> ParseFormatName(const std::string& name) {
    std::string lower = Lower(name);
    if (lower == "xml") return FileFormat::kXml;
    if (lower == "ini") return FileFormat::kIni;
    return std::nullopt;
}

std::optional<FileFormat> FormatFromExtension(const std::string& path) {
    // Searching for the slash too keeps a dot in a folder name from counting: "a.xml/b" stops at
    // the slash and has no extension.
    std::string::size_type dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return std::nullopt;
    return ParseFormatName(path.substr(dot + 1));
}

FileFormat FormatOfNewFile(const std::string& path) {
    // An empty optional equals no format, so a name without a known extension falls to INI.
    return FormatFromExtension(path) == FileFormat::kXml ? FileFormat::kXml : FileFormat::kIni;
}

const char* DescribeFormat(FileFormat format) {
    return format == FileFormat::kXml ? "XML profile" : "INI";
}

}  // namespace vevore_tool

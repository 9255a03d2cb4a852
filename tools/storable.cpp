#include "storable.h"

#include "lead_bytes.h"

namespace vevore_tool {
namespace {

// The blanks by which the INI reader trims lines, names and values.
bool IsIniBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n' || c == '\x1A';
}

bool HasEdgeBlank(const std::string& text) {
    return !text.empty() && (IsIniBlank(text.front()) || IsIniBlank(text.back()));
}

std::optional<std::string> WhyNotStorablePart(FileFormat format, unsigned codepage,
                                              const char* what, const std::string& text) {
    std::string part(what);
    if (text.empty()) return "the " + part + " is empty, and the file keeps no empty " + part;
    if (text.find_first_of("\r\n") != std::string::npos) {
        return "the " + part + " holds a line break, which the file cannot keep";
    }
    if (EndsInLoneLeadByte(codepage, text)) {
        return "the " + part + " ends in a lead byte without its trail byte (code page " +
               std::to_string(codepage) + "), which would take the next byte of the file";
    }
    if (format == FileFormat::kXml && text.find('\t') != std::string::npos) {
        return "the " + part + " holds a tab, which an XML profile reads back as a blank";
    }
    if (format == FileFormat::kIni && HasEdgeBlank(text)) {
        return "the " + part + " starts or ends with a blank, which an INI file drops";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> WhyNotStorable(FileFormat format, unsigned codepage,
                                          const std::string& section, const std::string& key,
                                          const std::string& value) {
    if (auto why = WhyNotStorablePart(format, codepage, "section name", section)) return why;
    if (auto why = WhyNotStorablePart(format, codepage, "key name", key)) return why;
    if (auto why = WhyNotStorablePart(format, codepage, "value", value)) return why;
    if (format == FileFormat::kIni) {
        if (key.find('=') != std::string::npos) {
            return std::string("the key name holds \"=\", which an INI file cannot keep");
        }
        if (key.front() == '[' || key.front() == ';') {
            return std::string("the key name starts with \"") + key.front() +
                   "\", which an INI file reads as a header or a comment";
        }
    }
    return std::nullopt;
}

}  // namespace vevore_tool

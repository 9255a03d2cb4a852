#include "storable.h"

#include "base/codepage.h"
#include "formats/ini_line_rules.h"
#include "formats/ini_reader.h"

namespace vevore_tool {
namespace {

const char* PartName(vevore::IniPart part) {
    switch (part) {
        case vevore::IniPart::kSectionName: return "section name";
        case vevore::IniPart::kKeyName: return "key name";
        default: return "value";
    }
}

std::string LoneLeadByteMessage(const std::string& part, unsigned codepage) {
    return "the " + part + " ends in a lead byte without its trail byte (code page " +
           std::to_string(codepage) + "), which would take the next byte of the file";
}

std::string LineBreakMessage(const std::string& part) {
    return "the " + part + " holds a line break, which the file cannot keep";
}

// The library's reason in the tool's words.
std::string IniMessage(const vevore::IniLineProblem& problem, unsigned codepage,
                       const std::string& key) {
    const std::string part = PartName(problem.part);
    switch (problem.fault) {
        case vevore::IniFault::kLineBreak: return LineBreakMessage(part);
        case vevore::IniFault::kZeroByte:
            return "the " + part + " holds a zero byte, which the file cannot keep";
        case vevore::IniFault::kLoneLeadByte: return LoneLeadByteMessage(part, codepage);
        case vevore::IniFault::kEdgeBlank:
            return "the " + part + " starts or ends with a blank, which an INI file drops";
        case vevore::IniFault::kEquals:
            return "the key name holds \"=\", which an INI file cannot keep";
        default:
            return std::string("the key name starts with \"") + key.front() +
                   "\", which an INI file reads as a header or a comment";
    }
}

std::optional<std::string> WhyEmpty(const char* what, const std::string& text) {
    const std::string part(what);
    if (text.empty()) return "the " + part + " is empty, and the file keeps no empty " + part;
    return std::nullopt;
}

std::optional<std::string> WhyNotXml(unsigned codepage, const char* what, const std::string& text) {
    const std::string part(what);
    if (text.find_first_of("\r\n") != std::string::npos) return LineBreakMessage(part);
    if (vevore::EndsInLoneLeadByte(text)) return LoneLeadByteMessage(part, codepage);
    if (text.find('\t') != std::string::npos) {
        return "the " + part + " holds a tab, which an XML profile reads back as a blank";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> WhyNotStorable(FileFormat format, unsigned codepage,
                                          const std::string& section, const std::string& key,
                                          const std::string& value) {
    if (auto why = WhyEmpty("section name", section)) return why;
    if (auto why = WhyEmpty("key name", key)) return why;
    if (auto why = WhyEmpty("value", value)) return why;
    if (format == FileFormat::kIni) {
        if (auto problem = vevore::WhyIniCannotHold(section, key, value)) {
            return IniMessage(*problem, codepage, key);
        }
        // The library keeps trimming a value's blanks, as every INI reader
        // does; the tool refuses to store what would not read back as given.
        if (vevore::IsIniBlank(value.front()) || vevore::IsIniBlank(value.back())) {
            return std::string("the value starts or ends with a blank, which an INI file drops");
        }
        return std::nullopt;
    }
    if (auto why = WhyNotXml(codepage, "section name", section)) return why;
    if (auto why = WhyNotXml(codepage, "key name", key)) return why;
    return WhyNotXml(codepage, "value", value);
}

}  // namespace vevore_tool

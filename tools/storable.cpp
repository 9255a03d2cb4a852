/*
 * Turns the library's verdict on an entry into one English sentence for the user. WhyNotStorable
 * maps the tool's file format to the library's form and asks the library; when a problem comes
 * back, Message picks the sentence by its fault and PartName supplies the noun for the part at
 * fault. No state is kept between calls, and an empty optional means the library found no problem.
 */
#include "storable.h"

#include <vevore/storable_entry.h>

namespace vevore_tool {
namespace {

const char* PartName(vevore::EntryPart part) {
    switch (part) {
        case vevore::EntryPart::kSectionName: return "section name";
        case vevore::EntryPart::kKeyName: return "key name";
        default: return "value";
    }
}

// The library's reason in the tool's words.
std::string Message(const vevore::EntryProblem& problem, unsigned codepage,
                    const std::string& key) {
    // A std::string rather than the pointer PartName returns, so that "the " + part below is
    // string concatenation.
    const std::string part = PartName(problem.part);
    switch (problem.fault) {
        case vevore::EntryFault::kEmpty:
            return "the " + part + " is empty, and the file keeps no empty " + part;
        case vevore::EntryFault::kLineBreak:
            return "the " + part + " holds a line break, which the file cannot keep";
        case vevore::EntryFault::kZeroByte:
            return "the " + part + " holds a zero byte, which the file cannot keep";
        case vevore::EntryFault::kLoneLeadByte:
            return "the " + part + " ends in a lead byte without its trail byte (code page " +
                   std::to_string(codepage) + "), which would take the next byte of the file";
        case vevore::EntryFault::kTab:
            return "the " + part + " holds a tab, which an XML profile reads back as a blank";
        case vevore::EntryFault::kEdgeBlank:
            return "the " + part + " starts or ends with a blank, which an INI file drops";
        case vevore::EntryFault::kEquals:
            return "the key name holds \"=\", which an INI file cannot keep";
        // Leaves the switch for the return below it, which has to quote a character of the key.
        case vevore::EntryFault::kHeaderOrComment:
            break;
    }
    // key.front() needs a key that is not empty; for a key "[a" reported with this fault the
    // message quotes "[".
    return std::string("the key name starts with \"") + key.front() +
           "\", which an INI file reads as a header or a comment";
}

}  // namespace

std::optional<std::string> WhyNotStorable(FileFormat format, unsigned codepage,
                                          const std::string& section, const std::string& key,
                                          const std::string& value) {
    // Every format other than kIni is judged by the XML profile's rules.
    const vevore::FileForm form =
        format == FileFormat::kIni ? vevore::FileForm::kIni : vevore::FileForm::kXmlProfile;
    if (std::optional<vevore::EntryProblem> problem =
            vevore::WhyNotStorable(form, section, key, value)) {
        return Message(*problem, codepage, key);
    }
    return std::nullopt;
}

}  // namespace vevore_tool

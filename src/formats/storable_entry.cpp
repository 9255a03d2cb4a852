// Whether an entry comes back from a file of a form (vevore/storable_entry.h):
// for INI the line rules of SaveIni (ini_line_rules.h), for XML what the
// reader turns into blanks.
#include "vevore/storable_entry.h"

#include "base/codepage.h"
#include "formats/ini_line_rules.h"
#include "formats/ini_reader.h"

namespace vevore {
namespace {

EntryPart PartOf(IniPart part) {
    switch (part) {
        case IniPart::kSectionName: return EntryPart::kSectionName;
        case IniPart::kKeyName: return EntryPart::kKeyName;
        default: return EntryPart::kValue;
    }
}

EntryFault FaultOf(IniFault fault) {
    switch (fault) {
        case IniFault::kLineBreak: return EntryFault::kLineBreak;
        case IniFault::kZeroByte: return EntryFault::kZeroByte;
        case IniFault::kLoneLeadByte: return EntryFault::kLoneLeadByte;
        case IniFault::kEdgeBlank: return EntryFault::kEdgeBlank;
        case IniFault::kEquals: return EntryFault::kEquals;
        default: return EntryFault::kHeaderOrComment;
    }
}

std::optional<EntryProblem> IniProblem(std::string_view section, std::string_view key,
                                       std::string_view value) {
    if (std::optional<IniLineProblem> problem = WhyIniCannotHold(section, key, value)) {
        return EntryProblem{PartOf(problem->part), FaultOf(problem->fault)};
    }
    // SaveIni lets the reader trim a value's blanks, as every INI reader
    // does; an entry stored as given must not lose them.
    if (IsIniBlank(value.front()) || IsIniBlank(value.back())) {
        return EntryProblem{EntryPart::kValue, EntryFault::kEdgeBlank};
    }
    return std::nullopt;
}

std::optional<EntryFault> XmlFault(std::string_view text) {
    if (text.find_first_of("\r\n") != std::string_view::npos) return EntryFault::kLineBreak;
    if (text.find('\0') != std::string_view::npos) return EntryFault::kZeroByte;
    if (EndsInLoneLeadByte(text)) return EntryFault::kLoneLeadByte;
    if (text.find('\t') != std::string_view::npos) return EntryFault::kTab;
    return std::nullopt;
}

}  // namespace

std::optional<EntryProblem> WhyNotStorable(FileForm form, std::string_view section,
                                           std::string_view key, std::string_view value) {
    const std::string_view parts[] = {section, key, value};
    const EntryPart names[] = {EntryPart::kSectionName, EntryPart::kKeyName, EntryPart::kValue};
    for (int i = 0; i < 3; ++i) {
        if (parts[i].empty()) return EntryProblem{names[i], EntryFault::kEmpty};
    }
    if (form == FileForm::kIni) return IniProblem(section, key, value);
    for (int i = 0; i < 3; ++i) {
        if (std::optional<EntryFault> fault = XmlFault(parts[i])) {
            return EntryProblem{names[i], *fault};
        }
    }
    return std::nullopt;
}

}  // namespace vevore

#include "formats/ini_line_rules.h"

#include <array>

#include "base/codepage.h"
#include "runtime/utf16_round_trip.h"
#include "formats/ini_reader.h"

namespace vevore {
namespace {

bool HasEdgeBlank(std::string_view text) {
    return !text.empty() && (IsIniBlank(text.front()) || IsIniBlank(text.back()));
}

// For each byte, what it would do inside a part: end the line, end the
// part, or (in a key) end the key.
enum ByteRole : unsigned char { kOrdinary = 0, kBreaksLine = 1, kEndsPart = 2, kEndsKey = 4 };

constexpr std::array<unsigned char, 256> MakeRoles() {
    std::array<unsigned char, 256> roles{};
    roles[static_cast<unsigned char>('\r')] = kBreaksLine;
    roles[static_cast<unsigned char>('\n')] = kBreaksLine;
    roles[0] = kEndsPart;
    roles[static_cast<unsigned char>('=')] = kEndsKey;
    return roles;
}
constexpr std::array<unsigned char, 256> kRoles = MakeRoles();

// The roles of all the bytes of text, in one pass.
unsigned RolesIn(std::string_view text) {
    unsigned roles = 0;
    for (const char c : text) roles |= kRoles[static_cast<unsigned char>(c)];
    return roles;
}

// The faults every part can have.
std::optional<IniFault> CommonFault(std::string_view text, unsigned roles) {
    if ((roles & kBreaksLine) != 0) return IniFault::kLineBreak;
    if ((roles & kEndsPart) != 0) return IniFault::kZeroByte;
    if (EndsInLoneLeadByte(text)) return IniFault::kLoneLeadByte;
    return std::nullopt;
}

std::optional<IniFault> SectionFault(std::string_view name) {
    if (auto fault = CommonFault(name, RolesIn(name))) return fault;
    if (HasEdgeBlank(name)) return IniFault::kEdgeBlank;
    return std::nullopt;
}

std::optional<IniFault> KeyFault(std::string_view key) {
    const unsigned roles = RolesIn(key);
    if (auto fault = CommonFault(key, roles)) return fault;
    if (HasEdgeBlank(key)) return IniFault::kEdgeBlank;
    if ((roles & kEndsKey) != 0) return IniFault::kEquals;
    if (!key.empty() && (key.front() == '[' || key.front() == ';')) return IniFault::kHeaderOrComment;
    return std::nullopt;
}

// EndsInLoneLeadByte, told at once for the texts whose last byte is below
// 0x81 and so no lead byte in any code page: most texts, in a save.
bool EndsInLeadByte(std::string_view text) {
    return !text.empty() && static_cast<unsigned char>(text.back()) >= 0x81 &&
           EndsInLoneLeadByte(text);
}

}  // namespace

std::optional<IniLineProblem> WhyIniEntryCannotHold(std::string_view key, std::string_view value) {
    if (auto fault = KeyFault(key)) return IniLineProblem{IniPart::kKeyName, *fault};
    if (auto fault = CommonFault(value, RolesIn(value))) return IniLineProblem{IniPart::kValue, *fault};
    return std::nullopt;
}

bool IniEntryCanHold(std::string_view key, std::string_view value) {
    // KeyFault and CommonFault(value) folded into one test (a test holds the
    // two forms together): no byte of the key has a role, none of the value
    // ends a line or a part, no edge blank or header mark on the key, and no
    // lone lead byte at the end of either.
    if (RolesIn(key) != 0 || (RolesIn(value) & (kBreaksLine | kEndsPart)) != 0) return false;
    if (HasEdgeBlank(key) || (!key.empty() && (key.front() == '[' || key.front() == ';'))) {
        return false;
    }
    return !EndsInLeadByte(key) && !EndsInLeadByte(value);
}

bool IniHeaderCanHold(std::string_view section) { return !SectionFault(section); }

bool IniHeaderComesBackFromUtf16(std::string_view section) {
    return ComesBackFromUtf16({"[", section, "]\r\n"});
}

bool IniEntryComesBackFromUtf16(std::string_view key, std::string_view value) {
    return ComesBackFromUtf16({key, "=", value, "\r\n"});
}

std::optional<IniLineProblem> WhyIniCannotHold(std::string_view section, std::string_view key,
                                               std::string_view value) {
    if (auto fault = SectionFault(section)) return IniLineProblem{IniPart::kSectionName, *fault};
    return WhyIniEntryCannotHold(key, value);
}

}  // namespace vevore

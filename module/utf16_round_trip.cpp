#include "module/utf16_round_trip.h"

#include <array>
#include <bitset>
#include <memory>
#include <mutex>
#include <string>

#include "module/codepage.h"
#include "module/platform/platform.h"

namespace vevore {
namespace {

// One bit per single byte and per lead-trail pair: set for a character that
// comes back from UTF-16 as other bytes.
struct Changed {
    std::bitset<256> single;
    std::bitset<65536> pairs;
    bool any = false;
};

// A character converts to one UTF-16 unit; anything else (a "?" for bytes
// that are no character, or a lead byte taken alone) is no character.
bool IsCharacter(const std::u16string& units, std::string_view bytes) {
    return units.size() == 1 && (units[0] != u'?' || bytes == "?");
}

bool ChangesOnTheWayBack(std::string_view bytes) {
    const std::u16string units = platform::AnsiToUtf16(bytes);
    return IsCharacter(units, bytes) && platform::Utf16ToAnsi(units) != bytes;
}

// Asks the platform's converters about every character of the selected
// code page: whatever they do, on either build, the table agrees with it.
std::unique_ptr<Changed> BuildTable() {
    auto table = std::make_unique<Changed>();
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        char pair[2] = {static_cast<char>(lead), 'A'};
        if (CharLength(std::string_view(pair, 2), 0) != 2) {
            table->single[lead] = ChangesOnTheWayBack(std::string_view(pair, 1));
            continue;
        }
        for (int trail = 0x01; trail <= 0xFF; ++trail) {
            pair[1] = static_cast<char>(trail);
            table->pairs[lead << 8 | trail] = ChangesOnTheWayBack(std::string_view(pair, 2));
        }
    }
    table->any = table->single.any() || table->pairs.any();
    return table;
}

// The code pages the library supports besides UTF-8, each with its table.
constexpr unsigned int kCodePages[] = {932, 936, 949, 950, 1252};
constexpr std::size_t kCount = sizeof kCodePages / sizeof kCodePages[0];

// Null for a code page without a table (none can be selected).
const Changed* TableFor(unsigned int codepage) {
    static std::array<std::once_flag, kCount> built;
    static std::array<std::unique_ptr<Changed>, kCount> tables;
    for (std::size_t i = 0; i < kCount; ++i) {
        if (kCodePages[i] != codepage) continue;
        std::call_once(built[i], [i] { tables[i] = BuildTable(); });
        return tables[i].get();
    }
    return nullptr;
}

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

bool ComesBackFromUtf16(std::string_view text) {
    const unsigned int codepage = CurrentCodePage();
    // UTF-8 holds every character UTF-16 does, and the library's converter
    // turns what is no character into "?".
    if (codepage == 65001) return true;
    if (IsAscii(text)) return true;
    const Changed* changed = TableFor(codepage);
    if (changed == nullptr || !changed->any) return true;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = CharLength(text, i);
        const auto first = static_cast<unsigned char>(text[i]);
        if (length == 1 && changed->single[first]) return false;
        if (length == 2 &&
            changed->pairs[first << 8 | static_cast<unsigned char>(text[i + 1])]) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace vevore

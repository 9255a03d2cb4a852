#include "runtime/utf16_round_trip.h"

#include <array>
#include <bitset>
#include <memory>
#include <mutex>
#include <string>

#include "base/codepage.h"
#include "platform/platform.h"

namespace vevore {
namespace {

// What the conversion makes of the bytes of the selected code page, as the
// platform's converters answer for each byte and each pair.
struct Conversion {
    std::bitset<256> leads;         // the library's lead bytes (base/codepage.h)
    std::bitset<65536> characters;  // a lead byte and the next byte that convert as one character
    std::bitset<256> changedSingles;  // characters that come back from UTF-16 as other bytes
    std::bitset<65536> changedPairs;
    bool anyChanged = false;
};

// A character converts to one UTF-16 unit; anything else (a "?" for bytes
// that are no character, or a lead byte taken alone) is no character.
bool IsCharacter(const std::u16string& units, std::string_view bytes) {
    return units.size() == 1 && (units[0] != u'?' || bytes == "?");
}

bool ChangesOnTheWayBack(const std::u16string& units, std::string_view bytes) {
    return IsCharacter(units, bytes) && platform::Utf16ToAnsi(units) != bytes;
}

// Asks the platform's converters about every character of the selected
// code page: whatever they do, on either build, the table agrees with it.
std::unique_ptr<Conversion> BuildTable() {
    auto table = std::make_unique<Conversion>();
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        char pair[2] = {static_cast<char>(lead), 'A'};
        if (CharLength(std::string_view(pair, 2), 0) != 2) {
            const std::string_view single(pair, 1);
            table->changedSingles[lead] = ChangesOnTheWayBack(platform::AnsiToUtf16(single), single);
            continue;
        }
        table->leads[lead] = true;
        for (int trail = 0x01; trail <= 0xFF; ++trail) {
            pair[1] = static_cast<char>(trail);
            const std::string_view bytes(pair, 2);
            const std::u16string units = platform::AnsiToUtf16(bytes);
            table->characters[lead << 8 | trail] = IsCharacter(units, bytes);
            table->changedPairs[lead << 8 | trail] = ChangesOnTheWayBack(units, bytes);
        }
    }
    table->anyChanged = table->changedSingles.any() || table->changedPairs.any();
    return table;
}

// The code pages the library supports besides UTF-8, each with its table.
constexpr unsigned int kCodePages[] = {932, 936, 949, 950, 1252};
constexpr std::size_t kCount = sizeof kCodePages / sizeof kCodePages[0];

// Null for a code page without a table (none can be selected).
const Conversion* TableFor(unsigned int codepage) {
    static std::array<std::once_flag, kCount> built;
    static std::array<std::unique_ptr<Conversion>, kCount> tables;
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

unsigned int PairOf(unsigned char lead, char next) {
    return static_cast<unsigned int>(lead) << 8 | static_cast<unsigned char>(next);
}

// Steps through piece as the conversion does; false when a character
// changes on the way back or, with next (the first byte after the piece in
// the same conversion, or null at its end), when the piece's last byte is
// a lead byte reached alone that makes a character with next.
bool PieceComesBack(const Conversion& table, std::string_view piece, const char* next) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
    const std::size_t size = piece.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char byte = bytes[i];
        if (!table.leads[byte]) {
            if (table.changedSingles[byte]) return false;
            ++i;
        } else if (i + 1 == size) {
            return next == nullptr || !table.characters[PairOf(byte, *next)];
        } else if (table.characters[PairOf(byte, piece[i + 1])]) {
            if (table.changedPairs[PairOf(byte, piece[i + 1])]) return false;
            i += 2;
        } else {
            ++i;  // "?", and the next byte starts a character of its own
        }
    }
    return true;
}

// True when piece comes back whatever way the conversion steps through it:
// no character of the code page changes, and its last byte is no lead byte
// that makes a character with next.
bool ComesBackWithoutSteps(const Conversion& table, std::string_view piece, const char* next) {
    if (table.anyChanged) return false;
    const auto last = static_cast<unsigned char>(piece.back());
    return !table.leads[last] || next == nullptr || !table.characters[PairOf(last, *next)];
}

}  // namespace

bool ComesBackFromUtf16(std::initializer_list<std::string_view> line) {
    const unsigned int codepage = CurrentCodePage();
    // UTF-8 holds every character UTF-16 does, its converter turns what is
    // no character into "?", and a delimiter is never part of a sequence.
    if (codepage == 65001) return true;
    const Conversion* table = nullptr;
    for (auto piece = line.begin(); piece != line.end(); ++piece) {
        // No lead byte nor changed character is ASCII.
        if (IsAscii(*piece)) continue;
        if (table == nullptr) table = TableFor(codepage);
        if (table == nullptr) return true;
        auto after = piece + 1;
        while (after != line.end() && after->empty()) ++after;
        const char* next = after != line.end() ? after->data() : nullptr;
        if (ComesBackWithoutSteps(*table, *piece, next)) continue;
        if (!PieceComesBack(*table, *piece, next)) return false;
    }
    return true;
}

bool ComesBackFromUtf16(std::string_view text) { return ComesBackFromUtf16({text}); }

}  // namespace vevore

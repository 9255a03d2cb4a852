/*
 * Fills lookup tables for five code pages from iconv, corrects them with the override runs, and
 * converts text by table lookup alone. For picks the slot of a code page and constructs its table
 * once; the constructor hands the table to TableBuilder, which writes its private members.
 * Afterwards ToUtf16 and FromUtf16 only read them, so they need no lock.
 */
#include "platform/posix/codepage_table.h"

#include <iconv.h>

#include <memory>
#include <mutex>

#include "base/codepage.h"
#include "base/utf16_units.h"

namespace vevore::platform::posix {
namespace {

// No code page maps a character to U+FFFF, a noncharacter.
constexpr char16_t kNoCharacter = 0xFFFF;
constexpr char16_t kReplacement16 = u'?';
constexpr std::uint16_t kReplacement = '?';

enum Direction { kToAnsi, kToUtf16 };

// One run of consecutive keys, last included. A key is a UTF-16 unit for kToAnsi; for kToUtf16 it
// is a byte, or lead << 8 | trail. With first 0x8140, last 0x8142 and to 0xE000, the three keys
// get 0xE000, 0xE001 and 0xE002.
struct OverrideRun {
    unsigned int codepage;
    Direction direction;
    std::uint16_t first;
    std::uint16_t last;
    std::uint16_t to;  // for first, counting up; kNoCharacter stays so
};

#include "platform/posix/codepage_overrides.inc"

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// One iconv descriptor, closed with the object.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (cd_ != kNoConverter) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool IsOpen() const { return cd_ != kNoConverter; }

    // Converts input whole into out (room for `room` bytes); the number of
    // bytes written, or 0 when iconv rejects any of it or needs more.
    std::size_t Convert(const char* input, std::size_t size, char* out, std::size_t room) {
        // Returns the descriptor to its initial state, so that a character rejected earlier cannot
        // affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input);  // iconv does not write its input
        std::size_t inLeft = size;
        char* o = out;
        std::size_t outLeft = room;
        // Only -1 is a failure; a positive result counts nonreversible conversions and is
        // accepted.
        if (iconv(cd_, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1) ||
            inLeft != 0) {
            return 0;
        }
        return room - outLeft;
    }

private:
    iconv_t cd_;
};

}  // namespace

// Fills a table from iconv, one character at a time, then applies the
// overrides.
class TableBuilder {
public:
    // The byte order is named because plain "UTF-16" may put a byte order mark before the output,
    // and Decode expects exactly two bytes.
    TableBuilder(CodePageTable* table, const char* iconvName)
        : table_(*table), toUtf16_("UTF-16LE", iconvName), fromUtf16_(iconvName, "UTF-16LE") {}

    bool Build(unsigned int codepage) {
        if (!toUtf16_.IsOpen() || !fromUtf16_.IsOpen()) return false;
        // The leads come first, since FillToUtf16 asks iconv only for pairs that start with one.
        // The overrides come last, or the fills would overwrite them.
        FindLeads();
        FillToUtf16();
        FillToAnsi();
        ApplyOverrides(codepage);
        return true;
    }

private:
    // The library's stepping, for the selected code page; the table is
    // built for that one.
    void FindLeads() {
        for (unsigned int byte = 0; byte < 256; ++byte) {
            // The follower is the same for each byte, so leads_ depends on the first byte alone;
            // whether a given pair is a character is left to pairs_.
            const char pair[2] = {static_cast<char>(byte), 'A'};
            table_.leads_[byte] = CharLength(std::string_view(pair, 2), 0) == 2;
        }
    }

    // The unit of one character, or kNoCharacter.
    char16_t Decode(const char* bytes, std::size_t size) {
        char out[8];
        // 0 means rejected, and 4 would be two units, which an entry cannot hold; both count as no
        // character.
        if (toUtf16_.Convert(bytes, size, out, sizeof out) != 2) return kNoCharacter;
        return UnitOfBytes(static_cast<unsigned char>(out[0]), static_cast<unsigned char>(out[1]),
                           ByteOrder::kLittleEndian);
    }

    void FillToUtf16() {
        table_.pairs_.assign(0x10000, kNoCharacter);
        for (unsigned int first = 0; first < 256; ++first) {
            const char byte = static_cast<char>(first);
            // Leads get an entry here too: ToUtf16 uses it when a lead is the last byte of the
            // text.
            table_.singles_[first] = Decode(&byte, 1);
            if (!table_.leads_[first]) continue;
            for (unsigned int trail = 0; trail < 256; ++trail) {
                const char pair[2] = {byte, static_cast<char>(trail)};
                table_.pairs_[first << 8 | trail] = Decode(pair, 2);
            }
        }
    }

    // Surrogates are "?": no character beyond U+FFFF is in these code pages.
    void FillToAnsi() {
        table_.toAnsi_.assign(0x10000, kReplacement);
        for (unsigned int unit = 0; unit <= 0xFFFF; ++unit) {
            if (IsSurrogate(unit)) continue;
            char in[2];
            PutUnitBytes(static_cast<char16_t>(unit), ByteOrder::kLittleEndian, in);
            unsigned char out[8];
            const std::size_t size =
                fromUtf16_.Convert(in, 2, reinterpret_cast<char*>(out), sizeof out);
            // Any other size, such as 0 for a unit the code page lacks, leaves the "?" from the
            // assign above.
            if (size == 1) table_.toAnsi_[unit] = out[0];
            if (size == 2) table_.toAnsi_[unit] = static_cast<std::uint16_t>(out[0] << 8 | out[1]);
        }
    }

    void ApplyOverrides(unsigned int codepage) {
        for (const OverrideRun& run : kOverrideRuns) {
            if (run.codepage != codepage) continue;
            // key is wider than 16 bits so that a run ending at 0xFFFF ends; a 16-bit key would
            // wrap to 0 and loop forever.
            for (unsigned int key = run.first; key <= run.last; ++key) {
                // Counting up from kNoCharacter would wrap: the second key would get 0x0000, a
                // real character.
                const unsigned int step = run.to == kNoCharacter ? 0 : key - run.first;
                const auto value = static_cast<std::uint16_t>(run.to + step);
                if (run.direction == kToAnsi) table_.toAnsi_[key] = value;
                else if (key <= 0xFF) table_.singles_[key] = value;
                else table_.pairs_[key] = value;
            }
        }
    }

    CodePageTable& table_;
    Iconv toUtf16_;
    Iconv fromUtf16_;
};

CodePageTable::CodePageTable(unsigned int codepage, const char* iconvName) {
    built_ = TableBuilder(this, iconvName).Build(codepage);
}

const CodePageTable* CodePageTable::For(unsigned int codepage) {
    struct Slot {
        unsigned int codepage;
        const char* iconvName;
        std::once_flag once;
        std::unique_ptr<CodePageTable> table;
    };
    static Slot slots[] = {
        {932, "CP932", {}, nullptr}, {936, "CP936", {}, nullptr},
        {949, "CP949", {}, nullptr}, {950, "CP950", {}, nullptr},
        {1252, "CP1252", {}, nullptr},
    };
    for (Slot& slot : slots) {
        if (slot.codepage != codepage) continue;
        // Each slot has its own flag, so building one code page does not hold up another. A build
        // that returns false is remembered through built_ and not tried again; one that throws
        // leaves the flag unset, and the next call retries.
        std::call_once(slot.once, [&slot] {
            slot.table = std::make_unique<CodePageTable>(slot.codepage, slot.iconvName);
        });
        return slot.table->built_ ? slot.table.get() : nullptr;
    }
    return nullptr;
}

std::u16string CodePageTable::ToUtf16(std::string_view text) const {
    std::u16string out(text.size(), u'\0');  // never more units than bytes
    // For empty text this is the terminator, which the loop does not touch.
    char16_t* o = &out[0];
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned int byte = p[i];
        char16_t unit = singles_[byte];
        std::size_t length = 1;
        if (leads_[byte] && i + 1 < size) {
            unit = pairs_[byte << 8 | p[i + 1]];
            length = 2;
        }
        // Only one byte is consumed, even if a pair was looked up: when 81 20 has no entry, the
        // result is "?" and then whatever 20 gives by itself.
        if (unit == kNoCharacter) {
            unit = kReplacement16;
            length = 1;
        }
        *o++ = unit;
        i += length;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

std::string CodePageTable::FromUtf16(std::u16string_view text) const {
    std::string out(text.size() * 2, '\0');  // at most two bytes per unit
    char* o = &out[0];
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // The table has 0x10000 entries, so every unit is a valid index.
        const std::uint16_t bytes = toAnsi_[unit];
        // The value itself tells the length: 0x82A0 is written as 82 A0, while 0x3F is the single
        // byte 3F.
        if (bytes > 0xFF) *o++ = static_cast<char>(bytes >> 8);
        *o++ = static_cast<char>(bytes & 0xFF);
        // A pair is one character, and one "?".
        if (StartsSurrogatePair(text, i)) ++i;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

}  // namespace vevore::platform::posix

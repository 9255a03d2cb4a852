// The Linux build's code page tables against the plain form, glibc's iconv
// itself: every character converts as iconv converts it alone, but where
// the record of the Windows build (tests/data/codepage/) says otherwise;
// and text of valid characters converts as iconv converts it whole.
#include <iconv.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "platform/platform.h"
#include "tests/code_page_scope.h"
#include "tests/codepage_record.h"

namespace {

namespace platform = vevore::platform;
using vevore_test::CharacterBytes;
using vevore_test::FindRecorded;
using vevore_test::kNoCharacter;

// Owns one iconv descriptor for a single direction. It cannot be copied, because two owners would
// close the same descriptor twice.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        // A failed iconv_open returns -1 cast to iconv_t, which must not be passed to iconv_close.
        if (IsOpen()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool IsOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The whole input converted, or false when iconv rejects any of it.
    bool Convert(const std::string& input, std::string* output) {
        // Null buffers put the descriptor back in its initial state, so a conversion that failed
        // halfway cannot affect the next one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // There is no loop to enlarge the buffer, so it has to be big enough at once: 1 input byte
        // gets 12, where a UTF-16 unit needs 2.
        output->assign(input.size() * 4 + 8, '\0');
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = &(*output)[0];
        std::size_t outLeft = output->size();
        // Only -1 is an error; other results count characters converted in a way that cannot be
        // reversed.
        const bool ok = iconv(cd_, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
        // Cuts off what iconv left unused: 12 bytes with 10 left over become 2. After a failure,
        // the part converted so far remains.
        output->resize(output->size() - outLeft);
        return ok && inLeft == 0;
    }

private:
    iconv_t cd_;
};

// Low byte first whatever the host's byte order, to match the UTF-16LE descriptors: U+20AC becomes
// AC 20.
std::string Utf16Bytes(const std::u16string& units) {
    std::string bytes;
    for (char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// The inverse for one unit; it needs at least two bytes. Without the casts to unsigned char, a
// byte such as AC could be extended as a negative number and spoil the high half.
char16_t UnitOf(const std::string& littleEndian) {
    return static_cast<char16_t>(static_cast<unsigned char>(littleEndian[0]) |
                                 static_cast<unsigned char>(littleEndian[1]) << 8);
}

class CodePageTablesAgainstIconv : public ::testing::TestWithParam<unsigned int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(scope_.Selected());
        ASSERT_TRUE(vevore_test::ReadRecord(GetParam(), &record_));
        ASSERT_TRUE(toUtf16_.IsOpen() && fromUtf16_.IsOpen());
    }

    std::string Name() const { return "CP" + std::to_string(GetParam()); }

    vevore_test::CodePageScope scope_{GetParam()};
    vevore_test::Record record_;
    // The temporary name lives until the constructor returns, which is enough because Iconv keeps
    // no pointer to it.
    Iconv toUtf16_{"UTF-16LE", Name().c_str()};
    Iconv fromUtf16_{Name().c_str(), "UTF-16LE"};
};

TEST_P(CodePageTablesAgainstIconv, EveryCharacterAsIconvOrTheRecord) {
    int mismatches = 0;
    auto check = [&](bool same, unsigned int key) {
        // Every mismatch is counted but only the first ten are printed, so a broken table does not
        // flood the log.
        if (!same && ++mismatches <= 10) ADD_FAILURE() << std::hex << key;
    };
    for (unsigned int unit = 0; unit <= 0xFFFF; ++unit) {
        // A surrogate on its own is not a character.
        if (unit >= 0xD800 && unit <= 0xDFFF) continue;
        const std::u16string text(1, static_cast<char16_t>(unit));
        std::string expected;
        unsigned int recorded = 0;
        // The record comes first, then iconv, and "?" is expected for a character that neither can
        // convert.
        if (FindRecorded(record_.toAnsi, unit, &recorded))
            expected = CharacterBytes(recorded);
        else if (!fromUtf16_.Convert(Utf16Bytes(text), &expected))
            expected = "?";
        check(platform::Utf16ToAnsi(text) == expected, unit);
    }
    std::vector<unsigned int> characters;
    for (unsigned int byte = 0; byte < 256; ++byte) {
        // A lead byte is also tried alone, as text cut off in the middle of a character. With a
        // trail byte it forms one key: 81 and 40 give 0x8140.
        characters.push_back(byte);
        if (!vevore_test::IsLeadByte(byte)) continue;
        for (unsigned int trail = 0; trail < 256; ++trail) characters.push_back(byte << 8 | trail);
    }
    for (unsigned int key : characters) {
        unsigned int expected = kNoCharacter;
        std::string units;
        // Results longer than one unit count as no character, since a key is compared with a
        // single unit.
        if (!FindRecorded(record_.toUtf16, key, &expected) &&
            toUtf16_.Convert(CharacterBytes(key), &units) && units.size() == 2) {
            expected = UnitOf(units);
        }
        const std::u16string got = platform::AnsiToUtf16(CharacterBytes(key));
        if (expected == kNoCharacter) {
            // Only the first unit and the length are fixed: a rejected pair must give two units
            // starting with "?", and the second is left open.
            check(got.front() == u'?' && got.size() == CharacterBytes(key).size(), key);
        } else {
            check(got == std::u16string(1, static_cast<char16_t>(expected)), key);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Random text of characters that iconv converts and the record leaves
// alone, both ways.
TEST_P(CodePageTablesAgainstIconv, ValidTextAsIconvConvertsItWhole) {
    std::vector<std::string> valid;
    for (unsigned int key = 0; key <= 0xFFFF; ++key) {
        unsigned int ignored = 0;
        std::string units;
        if (FindRecorded(record_.toUtf16, key, &ignored)) continue;
        // A pair that the code page does not read as one character would split into two once
        // joined with others.
        if (key > 0xFF && vevore::CharLength(CharacterBytes(key), 0) != 2) continue;
        if (!toUtf16_.Convert(CharacterBytes(key), &units) || units.size() != 2) continue;
        if (FindRecorded(record_.toAnsi, UnitOf(units), &ignored)) continue;
        valid.push_back(CharacterBytes(key));
    }
    // Seeded with the code page, so a failing round can be repeated.
    std::mt19937 random(GetParam());
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (int i = 0; i < 50; ++i) text += valid[random() % valid.size()];
        std::string units;
        ASSERT_TRUE(toUtf16_.Convert(text, &units));
        EXPECT_EQ(Utf16Bytes(platform::AnsiToUtf16(text)), units);
        std::string bytes;
        // Compared with iconv's way back, not with the original text, because two byte pairs can
        // stand for the same character.
        ASSERT_TRUE(fromUtf16_.Convert(units, &bytes));
        std::u16string unitText;
        for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
            unitText += UnitOf(units.substr(i, 2));
        }
        EXPECT_EQ(platform::Utf16ToAnsi(unitText), bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(EachCodePage, CodePageTablesAgainstIconv,
                         ::testing::Values(932u, 936u, 949u, 950u, 1252u),
                         [](const auto& info) { return std::to_string(info.param); });

}  // namespace

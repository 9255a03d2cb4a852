// The lossless INI editor (vevore/ini_edit.h): which bytes each edit changes,
// and that a load of the result is a load of the original with exactly that
// edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <vevore/vevore.h>

#include "base/codepage.h"
#include "platform/platform.h"
#include "tests/code_page_scope.h"
#include "tests/ini_edit_oracle.h"
#include "tests/ini_test_util.h"
#include "tests/profile_contents.h"

namespace {

using namespace std::string_literals;
using vevore_test::CodePageScope;
using vevore::IniEditOutcome;
using vevore::IniEditResult;
using ini_edit_oracle::Apply;
using ini_edit_oracle::Op;

// Checks the INI editor in two ways: a table of written-out edits, compared byte for byte, and
// seeded random edits, compared by what a load of the result holds. Both select a code page with
// CodePageScope before they touch any text, because lines and names are read in the current one.
// Both then call Apply and hand its result, together with the bytes it was made from, to
// ApplyIniEdit to get the edited text. The random test takes its expected contents from the
// oracle, which makes the same edit on a loaded profile, so an error in the table's expectations
// and one in the oracle do not hide each other.
struct EditCase {
    const char* name;
    // Selected before the edit runs. The bytes of section, key and value are in this code page
    // even when the text itself is marked UTF-8 or UTF-16.
    unsigned codepage;
    std::string before;
    Op op;
    // Apply passes on only what the operation needs: a key deletion ignores value, a section
    // deletion ignores key and value, so those rows leave them empty.
    std::string section, key, value;
    IniEditOutcome outcome;
    std::string after;  // kDone only
};

// FF FE is the little-endian mark, so the units after it go out low byte first; Be below is the
// reverse in both. Mark and flag must agree, or the text would be read with its bytes swapped.
std::string Le(std::u16string_view text) { return "\xFF\xFE" + ini_test::Utf16(text, false); }
std::string Be(std::u16string_view text) { return "\xFE\xFF" + ini_test::Utf16(text, true); }

constexpr auto kDone = IniEditOutcome::kDone;

const std::vector<EditCase>& Cases() {
    // Rows with mixed line ends pin down which break is used. A new key takes that of the entry it
    // follows, so c=3 after "a=1\r\n" ends in \r\n although the file goes on with \n. A new
    // section does not take its neighbour's: after "x\n\n[S]\r\na=1" both the missing break and
    // the new lines are \n.
    static const std::vector<EditCase> cases = {
        // set: an existing key's value, in its line
        {"value keeps spacing and line end", 65001, "; c\r\n[S]\r\n  k = old  \r\n", Op::kSet, "S", "K", "new", kDone,
         "; c\r\n[S]\r\n  k = new  \r\n"},
        {"a repeated key: its last line", 65001, "[S]\nk=1\nk=2\n", Op::kSet, "s", "k", "3", kDone,
         "[S]\nk=1\nk=3\n"},
        {"a key in the first of two blocks", 65001, "[S]\nk=1\n[T]\nx=1\n[s]\nj=1\n", Op::kSet, "S", "k", "9", kDone,
         "[S]\nk=9\n[T]\nx=1\n[s]\nj=1\n"},
        {"an empty value set", 65001, "[S]\nk=1\n", Op::kSet, "S", "k", "", kDone, "[S]\nk=\n"},
        {"an empty value replaced", 65001, "[S]\nk =  \nj=\n", Op::kSet, "S", "k", "v", kDone, "[S]\nk = v  \nj=\n"},
        {"an empty value replaced, unspaced", 65001, "[S]\nk=\n", Op::kSet, "S", "k", "v", kDone, "[S]\nk=v\n"},
        {"a # line is a key", 65001, "[S]\n#k=1\n", Op::kSet, "S", "#k", "2", kDone, "[S]\n#k=2\n"},
        {"names compared without case, also beyond ASCII", 65001, "[\xC3\x84rger]\nK=1\n", Op::kSet,
         "\xC3\xA4RGER", "k", "2", kDone, "[\xC3\x84rger]\nK=2\n"},
        // set: a new key, after the section's last entry
        {"new key before trailing comments", 65001, "[S]\na=1\n; c\n\n[T]\n", Op::kSet, "S", "b", "2", kDone,
         "[S]\na=1\nb=2\n; c\n\n[T]\n"},
        {"new key laid out as the entry before it", 65001, "[S]\n\t a  =\t1\n", Op::kSet, "S", "b", "2", kDone,
         "[S]\n\t a  =\t1\n\t b  =\t2\n"},
        {"new key after a spaced empty value", 65001, "[S]\na =\n", Op::kSet, "S", "b", "2", kDone,
         "[S]\na =\nb = 2\n"},
        {"new key in the last block", 65001, "[S]\nk=1\n[T]\nx=1\n[s]\nj=1\n; end\n", Op::kSet, "S", "n", "v", kDone,
         "[S]\nk=1\n[T]\nx=1\n[s]\nj=1\nn=v\n; end\n"},
        {"new key under a header without entries", 65001, "[S]\n; none yet\n", Op::kSet, "S", "k", "v", kDone,
         "[S]\nk=v\n; none yet\n"},
        {"new key takes its line's break", 65001, "[S]\r\na=1\r\n[T]\nb=1\n", Op::kSet, "S", "c", "3", kDone,
         "[S]\r\na=1\r\nc=3\r\n[T]\nb=1\n"},
        {"a last line without a break gets one", 65001, "[S]\r\na=1", Op::kSet, "S", "b", "2", kDone,
         "[S]\r\na=1\r\nb=2\r\n"},
        {"a key before the first header is not the key", 65001, "k=1\n[S]\nx=1\n", Op::kSet, "S", "k", "2", kDone,
         "k=1\n[S]\nx=1\nk=2\n"},
        // set: a new section, at the end
        {"new section in the file's line end", 65001, "[S]\na=1\n", Op::kSet, "T", "k", "v", kDone,
         "[S]\na=1\n[T]\nk=v\n"},
        {"new section after a last line without a break", 65001, "x\n\n[S]\r\na=1", Op::kSet, "T", "k", "v", kDone,
         "x\n\n[S]\r\na=1\n[T]\nk=v\n"},
        {"an empty name is no section", 65001, "[]\nk=1\n", Op::kSet, "S", "k", "2", kDone,
         "[]\nk=1\n[S]\nk=2\n"},
        {"an empty file", 65001, "", Op::kSet, "S", "k", "v", kDone, "[S]\r\nk=v\r\n"},
        // del
        {"del a key: every line of it", 65001, "[S]\nk=1\n[T]\nk=5\n[s]\nK=2\nj=3", Op::kDelKey, "S", "k", "", kDone,
         "[S]\n[T]\nk=5\n[s]\nj=3"},
        {"del a section: every block, header to header", 65001,
         "a=0\n[S]\n; c\nk=1\n\n[T]\nx=1\n[s]\nj=1", Op::kDelSection, "S", "", "", kDone, "a=0\n[T]\nx=1\n"},
        {"del a missing section", 65001, "k=1\n[]\nk=2\n", Op::kDelSection, "S", "", "", IniEditOutcome::kNoSection, ""},
        {"del a missing key", 65001, "[S]\nj=1\nk\n", Op::kDelKey, "S", "k", "", IniEditOutcome::kNoKey, ""},
        // 936: a lead byte takes the next byte, a line break too
        {"936: a joined line is one entry", 936, "[S]\nw=\x83\nk=1\n", Op::kSet, "S", "k", "2", kDone,
         "[S]\nw=\x83\nk=1\nk=2\n"},
        {"936: its value is the rest of the joined line", 936, "[S]\nw=\x83\nk=1\n", Op::kSet, "S", "w", "v", kDone,
         "[S]\nw=v\n"},
        {"936: a trail byte is no ]", 936, "[\x83]\nk=1\n", Op::kSet, "S", "k", "2", kDone,
         "[\x83]\nk=1\n[S]\nk=2\n"},
        {"936: no line after a last lone lead byte", 936, "[S]\nw=\x83", Op::kSet, "S", "k", "v",
         IniEditOutcome::kEndsInLeadByte, ""},
        {"936: its value can still be set", 936, "[S]\nw=\x83", Op::kSet, "S", "w", "v", kDone, "[S]\nw=v"},
        // marked text: read converted, written back in its own encoding
        {"UTF-8 mark kept", 65001, "\xEF\xBB\xBF[S]\r\nk=1\r\n", Op::kSet, "S", "k", "\xC3\xA4", kDone,
         "\xEF\xBB\xBF[S]\r\nk=\xC3\xA4\r\n"},
        {"UTF-8 mark, code page 936", 936, "\xEF\xBB\xBF[S]\nk=1\n", Op::kSet, "S", "n", "\xD6\xD0", kDone,
         "\xEF\xBB\xBF[S]\nk=1\nn=\xE4\xB8\xAD\n"},
        {"UTF-16LE value", 65001, Le(u"[S]\r\nk = 1 \r\n; c\r\n"), Op::kSet, "S", "k", "22", kDone,
         Le(u"[S]\r\nk = 22 \r\n; c\r\n")},
        {"UTF-16BE new key and section", 65001, Be(u"[S]\nk=1"), Op::kSet, "T", "\xC3\xA4", "v", kDone,
         Be(u"[S]\nk=1\n[T]\n\u00E4=v\n")},
        {"UTF-16 line the code page lacks stays", 1252, Le(u"[S]\r\n\u4E2D=\u4E2D\r\nk=1\r\n"), Op::kSet, "S", "k", "2",
         kDone, Le(u"[S]\r\n\u4E2D=\u4E2D\r\nk=2\r\n")},
        {"UTF-16 del", 65001, Le(u"[S]\r\nk=1\r\n[T]\r\nk=2\r\n"), Op::kDelSection, "S", "", "", kDone,
         Le(u"[T]\r\nk=2\r\n")},
        {"UTF-16: no character for bytes that are none", 65001, Le(u"[S]\r\n"), Op::kSet, "S", "k", "\xFF", 
         IniEditOutcome::kUnencodable, ""},
        {"UTF-16 of an odd length", 65001, Le(u"[S]\r\n") + "x", Op::kSet, "S", "k", "v", IniEditOutcome::kOddUtf16,
         ""},
    };
    return cases;
}

TEST(IniEdit, ChangesOnlyTheLinesItMust) {
    for (const EditCase& c : Cases()) {
        CodePageScope scope(c.codepage);
        ASSERT_TRUE(scope.Selected());
        // The result is not the edited text but what ApplyIniEdit needs to make it from c.before.
        IniEditResult result = Apply(c.before, c.op, c.section, c.key, c.value);
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        // A refused edit has no text to compare. If only one side is kDone, the check above has
        // already reported the row.
        if (c.outcome == kDone && result.outcome == kDone) {
            EXPECT_EQ(vevore::ApplyIniEdit(c.before, result), c.after) << c.name;
        }
    }
}

TEST(IniEdit, NamesTheSectionAsTheFileSpellsIt) {
    // The name asked for matches both headers, and the spelling returned is that of the first. The
    // section exists, so the missing key must give kNoKey and not kNoSection.
    IniEditResult result = vevore::DeleteIniKey("[Main]\nk=1\n[MAIN]\n", "main", "x");
    EXPECT_EQ(result.outcome, IniEditOutcome::kNoKey);
    EXPECT_EQ(result.section_name, "Main");
}

// --- a load of the result is a load of the original, edited ----------------

// What a load keeps, without the order of sections (see OrderMayMove).
std::vector<std::string> Unordered(const profile_contents::Contents& contents) {
    std::vector<std::string> out;
    for (const auto& section : contents) {
        // Folded because the spelling can change with the order: deleting k from
        // "[S]\nk=1\n[s]\nj=1\n" leaves the first entry under [s], while the profile edited
        // through SetKey keeps the name S. Keys stay in their order and as spelled, so a
        // difference there still fails.
        std::string line = vevore::FoldCase(section.name) + ":";
        for (const auto& key : section.keys) line += " " + key.name + "=" + key.value;
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Draws straight from the generator with a fixed seed, so a failing round comes again when the
// same build is run again.
class RandomIni {
public:
    explicit RandomIni(unsigned seed, bool doubleByte) : random_(seed), doubleByte_(doubleByte) {}

    std::string Text() {
        // The last entry needs its s suffix: as a plain literal it would end at the zero byte and
        // never test one inside a value.
        static const std::string kLines[] = {
            "[S]", "[ s ]", "[T]", "[]", "[S] tail", "[\xC3\x84rger]", "[u]",
            "k=1", "K = 2", "  k2\t=  v  ", "#k=3", "j=", "=e", "x=a=b", "\xC3\xA4rger=\xC3\xBC",
            "; comment", "# note", "no equals", "[B", "k", "k=\0z"s,
        };
        // Under 936 the byte 83 takes the byte after it, so these lines lose their break, their
        // "=" or their "]". In "[S\x83]]" the first "]" belongs to the name and the second closes
        // the header.
        static const std::string kDoubleByte[] = {"w=\x83", "\x83=1", "[\x83]", "k\x83]=1", "[S\x83]]"};
        static const std::string kBreaks[] = {"\n", "\r\n", "\r", "\n\n", " \r\n"};
        std::string text;
        const int lines = static_cast<int>(random_() % 12);
        for (int i = 0; i < lines; ++i) {
            if (doubleByte_ && random_() % 4 == 0) {
                text += kDoubleByte[random_() % std::size(kDoubleByte)];
            } else {
                text += kLines[random_() % std::size(kLines)];
            }
            // Each line but the last gets a break, the last one only half the time, so that edits
            // also meet text whose final line is open.
            if (i + 1 < lines || random_() % 2 == 0) text += kBreaks[random_() % std::size(kBreaks)];
        }
        return text;
    }

    std::string Pick(std::initializer_list<const char*> choices) {
        // choices must not be empty, since its size is the divisor.
        return *(choices.begin() + random_() % choices.size());
    }

    unsigned Next() { return static_cast<unsigned>(random_()); }

private:
    std::mt19937 random_;
    bool doubleByte_;
};

// The text in the given form: as it is, or after a mark in UTF-8 or UTF-16.
std::string Encode(const std::string& text, int form) {
    if (form == 0) return text;
    // Must run while the caller's code page is still selected, as text is in that one.
    const std::u16string units = vevore::platform::AnsiToUtf16(text);
    if (form == 2) return Le(units);
    if (form == 3) return Be(units);
    // The bytes are UTF-8 already, so the mark alone is enough.
    if (vevore::CurrentCodePage() == 65001) return "\xEF\xBB\xBF" + text;
    std::string utf8;  // code page text as UTF-8, through the library's own conversion
    {
        // Utf16ToAnsi writes in the current code page; with 65001 selected, that is UTF-8. The
        // block keeps the switch to this one conversion.
        CodePageScope utf8Scope(65001);
        utf8 = vevore::platform::Utf16ToAnsi(units);
    }
    return "\xEF\xBB\xBF" + utf8;
}

TEST(IniEdit, LoadOfTheResultIsTheLoadOfTheOriginalWithTheEdit) {
    for (unsigned codepage : {65001u, 936u}) {
        CodePageScope scope(codepage);
        ASSERT_TRUE(scope.Selected());
        RandomIni random(codepage, codepage == 936);
        for (int round = 0; round < 3000; ++round) {
            const std::string text = Encode(random.Text(), static_cast<int>(random.Next() % 4));
            // Relies on Op having the values 0 to 2; an operation added there is not drawn until
            // the divisor grows.
            const Op op = static_cast<Op>(random.Next() % 3);
            // "S\x83]" is the name that the header "[S\x83]]" gives under 936; "U" finds "[u]"
            // only without regard to case.
            const std::string section = random.Pick({"S", "s", "T", "U", "\xC3\xA4rger", "S\x83]"});
            const std::string key = random.Pick({"k", "K", "k2", "#k", "j", "new", "\xC3\xA4RGER"});
            const std::string value = random.Pick({"", "v", "a b", "=x", "\xC3\xA4"});
            const IniEditResult result = Apply(text, op, section, key, value);

            const ini_edit_oracle::Expected expected =
                ini_edit_oracle::ExpectedLoad(text, op, section, key, value);
            const bool hadSection = expected.hadSection;
            const bool hadKey = expected.hadKey;
            const std::string where = "code page " + std::to_string(codepage) + ", round " +
                                      std::to_string(round) + ", text: " + text;
            if (result.outcome == IniEditOutcome::kNoSection ||
                result.outcome == IniEditOutcome::kNoKey) {
                // A claim that something is missing must be true of the original's load. There is
                // no edited text then, so the round ends here.
                EXPECT_FALSE(result.outcome == IniEditOutcome::kNoSection ? hadSection : hadKey) << where;
                continue;
            }
            if (result.outcome != kDone) continue;  // a lone lead byte at the end
            const profile_contents::Contents& want = expected.contents;
            const profile_contents::Contents got =
                ini_edit_oracle::Load(vevore::ApplyIniEdit(text, result));
            // Deleting k from "[S]\nk=1\n[T]\nx=1\n[s]\nj=1\n" makes a load meet T before s, while
            // the profile edited through SetKey still has S first. Only such edits are compared
            // without order; for the others a moved section is an error.
            if (ini_edit_oracle::OrderMayMove(op, hadSection)) {
                ASSERT_EQ(Unordered(got), Unordered(want)) << where;
            } else {
                ASSERT_EQ(got, want) << where;
            }
        }
    }
}

}  // namespace

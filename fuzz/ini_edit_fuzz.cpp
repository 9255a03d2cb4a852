// The lossless INI editor (vevore/ini_edit.h) on arbitrary text: an edit must never
// crash or read past the bytes, its changes must lie in file order within
// the bytes, and a load of the result must be the load of the original with
// exactly that edit made through SetKey (see vevore/ini_edit.h for where a load
// may list a section otherwise).
//
// Input: two option bytes, then the text. Byte 0: bits 0-1 pick the code
// page (UTF-8, 936, 1252, 932), bits 2-3 the edit (set, del key, del
// section; 3 sets too), bits 4-5 a form (as it is, after a UTF-8 mark,
// after FF FE, after FE FF). Byte 1 picks the section, key and value from
// small lists of names an INI line can hold.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/codepage.h"
#include "platform/platform.h"
#include "tests/ini_edit_oracle.h"
#include "tests/ini_test_util.h"

namespace {

using ini_edit_oracle::Op;
using profile_contents::Contents;
using profile_contents::SectionRecord;

// The same sections and keys, wherever a load lists them and however the
// header that now comes first spells the section's name.
bool SameUnordered(Contents a, Contents b) {
    auto byName = [](const SectionRecord& x, const SectionRecord& y) {
        return vevore::FoldCase(x.name) < vevore::FoldCase(y.name);
    };
    std::sort(a.begin(), a.end(), byName);
    std::sort(b.begin(), b.end(), byName);
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const SectionRecord& x, const SectionRecord& y) {
                          return vevore::FoldCase(x.name) == vevore::FoldCase(y.name) &&
                                 x.keys == y.keys;
                      });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const unsigned kCodePages[] = {65001, 936, 1252, 932};
    static const char* const kSections[] = {"S", "s", "T", "[a]", "\xC3\xA4", "S\x83]", "=", "#"};
    static const char* const kKeys[] = {"k", "K", "#k", "a b", "k\x83]", "\xC3\x84"};
    static const char* const kValues[] = {"", "v", "=x", "a ; b"};
    const unsigned options = data[0], names = data[1];
    if (!vevore::SelectCodePage(kCodePages[options & 3])) return 0;
    const auto edit = static_cast<Op>(((options >> 2) & 3) % 3);
    const std::string section = kSections[names & 7];
    const std::string key = kKeys[(names >> 3) % 6];
    const std::string value = kValues[(names >> 6) & 3];
    // A name ending in a lone lead byte would take the "=" or "]" after it.
    if (vevore::EndsInLoneLeadByte(section) || vevore::EndsInLoneLeadByte(key)) return 0;

    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    switch ((options >> 4) & 3) {
        case 1: text = "\xEF\xBB\xBF" + text; break;
        case 2: text = "\xFF\xFE" + ini_test::Utf16(vevore::platform::AnsiToUtf16(text), false); break;
        case 3: text = "\xFE\xFF" + ini_test::Utf16(vevore::platform::AnsiToUtf16(text), true); break;
        default: break;
    }

    const vevore::IniEditResult result = ini_edit_oracle::Apply(text, edit, section, key, value);
    std::size_t previousEnd = 0;
    for (const vevore::ByteSplice& splice : result.splices) {
        if (splice.begin < previousEnd || splice.end < splice.begin || splice.end > text.size()) {
            std::abort();
        }
        previousEnd = splice.end;
    }

    const ini_edit_oracle::Expected expected =
        ini_edit_oracle::ExpectedLoad(text, edit, section, key, value);
    switch (result.outcome) {
        case vevore::IniEditOutcome::kNoSection:
            if (expected.hadSection) std::abort();
            return 0;
        case vevore::IniEditOutcome::kNoKey:
            if (expected.hadKey) std::abort();
            return 0;
        case vevore::IniEditOutcome::kDone:
            break;
        default:
            return 0;  // refused: nothing to compare
    }
    const Contents got = ini_edit_oracle::Load(vevore::ApplyIniEdit(text, result));
    const bool same = ini_edit_oracle::OrderMayMove(edit, expected.hadSection)
                          ? SameUnordered(got, expected.contents)
                          : got == expected.contents;
    if (!same) std::abort();
    return 0;
}

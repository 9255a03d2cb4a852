// The tool's lossless INI editor on arbitrary text: an edit must never
// crash or read past the bytes, its changes must lie in file order within
// the bytes, and a load of the result must be the load of the original with
// exactly that edit made through SetKey (see ini_edit.h for where a load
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
#include <string_view>
#include <vector>

#include <vevore/vevore.h>

#include "module/codepage.h"
#include "module/platform/platform.h"
#include "persist/ini_store.h"
#include "tools/ini_edit.h"

namespace {

struct Section {
    std::string folded, name;
    std::vector<std::string> keys;  // "name=value"
};

// A profile as a load leaves it; sections without keys do not come out of
// a load, so they are left out.
std::vector<Section> Contents(const CXmlProfile& profile) {
    std::vector<Section> out;
    for (auto* node = profile.m_Sections.m_pHead->m_pNext; node->m_pData != nullptr;
         node = node->m_pNext) {
        Section section{vevore::FoldCase(node->m_pData->m_strName), node->m_pData->m_strName, {}};
        for (auto* key = node->m_pData->m_Keys.m_pHead->m_pNext; key->m_pData != nullptr;
             key = key->m_pNext) {
            section.keys.push_back(key->m_pData->m_strName + '=' + key->m_pData->m_strValue);
        }
        if (!section.keys.empty()) out.push_back(std::move(section));
    }
    return out;
}

bool SameInOrder(const std::vector<Section>& a, const std::vector<Section>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Section& x, const Section& y) {
        return x.name == y.name && x.keys == y.keys;
    });
}

// The same sections and keys, wherever a load lists them and however the
// header that now comes first spells the section's name.
bool SameUnordered(std::vector<Section> a, std::vector<Section> b) {
    auto byName = [](const Section& x, const Section& y) { return x.folded < y.folded; };
    std::sort(a.begin(), a.end(), byName);
    std::sort(b.begin(), b.end(), byName);
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Section& x, const Section& y) {
        return x.folded == y.folded && x.keys == y.keys;
    });
}

std::string Utf16(std::u16string_view units, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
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
    const unsigned edit = ((options >> 2) & 3) % 3;  // 0 set, 1 del key, 2 del section
    const std::string section = kSections[names & 7];
    const std::string key = kKeys[(names >> 3) % 6];
    const std::string value = kValues[(names >> 6) & 3];
    // A name ending in a lone lead byte would take the "=" or "]" after it.
    if (vevore::EndsInLoneLeadByte(section) || vevore::EndsInLoneLeadByte(key)) return 0;

    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    switch ((options >> 4) & 3) {
        case 1: text = "\xEF\xBB\xBF" + text; break;
        case 2: text = Utf16(vevore::platform::AnsiToUtf16(text), false); break;
        case 3: text = Utf16(vevore::platform::AnsiToUtf16(text), true); break;
        default: break;
    }

    vevore_tool::IniEditResult result;
    if (edit == 1) {
        result = vevore_tool::DeleteIniKey(text, section, key);
    } else if (edit == 2) {
        result = vevore_tool::DeleteIniSection(text, section);
    } else {
        result = vevore_tool::SetIniKey(text, section, key, value);
    }
    std::size_t previousEnd = 0;
    for (const vevore_tool::IniSplice& splice : result.splices) {
        if (splice.begin < previousEnd || splice.end < splice.begin || splice.end > text.size()) {
            std::abort();
        }
        previousEnd = splice.end;
    }

    CXmlProfile expected;
    vevore::StoreIniText(expected, text);
    const bool hadSection = expected.FindSection(section.c_str()) != nullptr;
    const bool hadKey = hadSection && expected.FindKey(section.c_str(), key.c_str()) != nullptr;
    switch (result.outcome) {
        case vevore_tool::IniEditOutcome::kNoSection:
            if (hadSection) std::abort();
            return 0;
        case vevore_tool::IniEditOutcome::kNoKey:
            if (hadKey) std::abort();
            return 0;
        case vevore_tool::IniEditOutcome::kDone:
            break;
        default:
            return 0;  // refused: nothing to compare
    }
    if (edit == 1) {
        expected.SetKey(section.c_str(), key.c_str(), nullptr, 0);
    } else if (edit == 2) {
        expected.SetKey(section.c_str(), nullptr, nullptr, 0);
    } else {
        expected.SetKey(section.c_str(), key.c_str(), value.c_str(), 0);
    }
    CXmlProfile got;
    vevore::StoreIniText(got, vevore_tool::ApplyIniEdit(text, result));
    const bool orderMayMove = edit == 1 || (edit == 0 && !hadSection);
    const bool same = orderMayMove ? SameUnordered(Contents(got), Contents(expected))
                                   : SameInOrder(Contents(got), Contents(expected));
    if (!same) std::abort();
    return 0;
}

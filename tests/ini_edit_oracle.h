// What a load of INI text edited by the lossless INI editor (vevore/ini_edit.h)
// must give: the load of the original with the same edit made through
// SetKey. Shared by the editor's tests and its fuzzer, which check it on
// random text.
#ifndef VEVORE_TESTS_INI_EDIT_ORACLE_H
#define VEVORE_TESTS_INI_EDIT_ORACLE_H

#include <algorithm>
#include <string>

#include <vevore/vevore.h>

#include "formats/ini_store.h"
#include "tests/profile_contents.h"

namespace ini_edit_oracle {

enum class Op { kSet, kDelKey, kDelSection };

inline vevore::IniEditResult Apply(const std::string& bytes, Op op,
                                        const std::string& section, const std::string& key,
                                        const std::string& value) {
    switch (op) {
        case Op::kSet:
            return vevore::SetIniKey(bytes, section, key, value);
        case Op::kDelKey:
            return vevore::DeleteIniKey(bytes, section, key);
        default:
            return vevore::DeleteIniSection(bytes, section);
    }
}

inline profile_contents::Contents Load(const std::string& bytes) {
    CXmlProfile profile;
    vevore::StoreIniText(profile, bytes);
    return profile_contents::Read(profile);
}

struct Expected {
    bool hadSection, hadKey;              // in the load of the original
    profile_contents::Contents contents;  // of the edited load, sections with keys only
};

inline Expected ExpectedLoad(const std::string& text, Op op, const std::string& section,
                             const std::string& key, const std::string& value) {
    CXmlProfile profile;
    vevore::StoreIniText(profile, text);
    Expected expected;
    expected.hadSection = profile.FindSection(section.c_str()) != nullptr;
    expected.hadKey =
        expected.hadSection && profile.FindKey(section.c_str(), key.c_str()) != nullptr;
    if (op == Op::kSet) {
        profile.SetKey(section.c_str(), key.c_str(), value.c_str(), 0);
    } else {
        profile.SetKey(section.c_str(), op == Op::kDelKey ? key.c_str() : nullptr, nullptr, 0);
    }
    expected.contents = profile_contents::Read(profile);
    // A load has no section without keys.
    auto& contents = expected.contents;
    contents.erase(std::remove_if(contents.begin(), contents.end(),
                                  [](const auto& s) { return s.keys.empty(); }),
                   contents.end());
    return expected;
}

// Where a load meets a section can move when its first block loses its last
// entry, or when its first entry goes under a header that had none.
inline bool OrderMayMove(Op op, bool hadSection) {
    return op == Op::kDelKey || (op == Op::kSet && !hadSection);
}

}  // namespace ini_edit_oracle

#endif

#include "xml_edit.h"

#include <cstring>
#include <vector>

#include "persist/profile_skips.h"
#include "persist/xml_escape.h"

namespace vevore_tool {
namespace {

// Text that Load reads byte for byte: no UTF-16 mark to convert from and no
// zero byte to end the text early, so places in it are places in the file.
bool IsAnsiFileText(const std::string& bytes) {
    if (bytes.empty()) return false;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return false;
    return std::memchr(bytes.data(), '\0', bytes.size()) == nullptr;
}

// True when Save, after the value of `changed` is replaced, would write
// every name and value of the profile (it fails on one that cannot come
// back): only then may the edit succeed where the save would have failed.
bool SaveWouldWriteAll(CXmlProfile& profile, const CXmlProfileKey* changed) {
    std::string scratch;
    auto escapes = [&scratch](const std::string& text) {
        scratch.clear();
        return vevore::AppendXmlEscaped(scratch, text, false);
    };
    for (CXmlProfile::SectionNode* node = profile.GetFirst();
         node != nullptr && node->m_pData != nullptr; node = node->m_pNext) {
        if (!escapes(node->m_pData->m_strName)) return false;
        for (CXmlProfile::KeyNode* key = node->m_pData->m_Keys.First();
             key != nullptr && key->m_pData != nullptr; key = key->m_pNext) {
            if (!escapes(key->m_pData->m_strName)) return false;
            if (key->m_pData != changed && !escapes(key->m_pData->m_strValue)) return false;
        }
    }
    return true;
}

}  // namespace

std::optional<IniSplice> SpliceXmlValue(CXmlProfile& loaded, const std::string& bytes,
                                        const std::string& section, const std::string& key,
                                        const std::string& value) {
    if (!IsAnsiFileText(bytes)) return std::nullopt;
    const std::vector<vevore::StoredValuePlace> places = vevore::LoadProfileText(loaded, bytes);

    CXmlProfile::SectionNode* sectionNode = loaded.FindSection(section.c_str());
    if (sectionNode == nullptr || loaded.GetReadOnly(sectionNode)) return std::nullopt;
    CXmlProfile::KeyNode* keyNode = loaded.FindKey(sectionNode, key.c_str());
    if (keyNode == nullptr || loaded.GetReadOnly(keyNode)) return std::nullopt;

    const vevore::StoredValuePlace* place = nullptr;
    for (const vevore::StoredValuePlace& candidate : places) {
        if (candidate.key == keyNode->m_pData) {
            place = &candidate;
            break;
        }
    }
    // Between double quotes the escaped value, which holds none, ends where
    // the old one did and leaves every other attribute where it was.
    if (place == nullptr || place->begin == 0 || bytes[place->begin - 1] != '"' ||
        place->end >= bytes.size() || bytes[place->end] != '"') {
        return std::nullopt;
    }
    IniSplice splice{place->begin, place->end, std::string()};
    if (!vevore::AppendXmlEscaped(splice.text, value, false)) return std::nullopt;
    if (!SaveWouldWriteAll(loaded, keyNode->m_pData)) return std::nullopt;
    return splice;
}

}  // namespace vevore_tool

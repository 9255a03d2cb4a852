// The XML profile file reader: Load and GetProfileFileSize.
//
// Load reads the file through a CXmlParser of its own and walks the element
// tree into sections and keys, releasing each element once it is read.
// Repeated names are found through hash sets of folded names that live only
// for the call; they give exactly the answers of FindSection and FindKey on
// the sections and keys loaded so far, without walking the lists for every
// element, so a load stays linear in the size of the file.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>

#include "module/codepage.h"
#include "module/platform/platform.h"
#include "vevore/xml_parser.h"
#include "vevore/xml_profile.h"

namespace platform = vevore::platform;

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Decimal text to an integer by the rule of the C library's atoi: leading
// white space, an optional sign, digits up to the first other character, 0
// without digits. Out-of-range numbers saturate instead of being undefined.
std::int32_t ReadInteger(const std::string& text) {
    std::size_t pos = 0;
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;  // |INT32_MIN|
    std::int64_t magnitude = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        magnitude = magnitude * 10 + (text[pos] - '0');
        if (magnitude > kLimit) magnitude = kLimit;
    }
    if (negative) return static_cast<std::int32_t>(-magnitude);
    return static_cast<std::int32_t>(magnitude >= kLimit ? kLimit - 1 : magnitude);
}

// Names already used, compared as FindSection and FindKey compare them:
// FoldCase agrees with EqualsNoCase.
class NameSet {
public:
    bool Contains(const std::string& name) const {
        return m_names.count(vevore::FoldCase(name)) != 0;
    }
    void Add(const std::string& name) { m_names.insert(vevore::FoldCase(name)); }
    // Adds the name; false, adding nothing, when it was there already.
    bool AddIfNew(const std::string& name) { return m_names.insert(vevore::FoldCase(name)).second; }
    // Empties the set and makes room for count names, so that filling it
    // never rehashes.
    void Reset(std::size_t count) {
        m_names.clear();
        m_names.reserve(count);
    }

private:
    std::unordered_set<std::string> m_names;
};

// Visits the children of an element in document order, destroying each one
// (with its subtree) once it has been visited, so that the element tree
// shrinks while the profile grows and a load never holds both in full. The
// visit returns false to end the walk. Only for a tree that nobody else
// holds: the local parser's.
template <class Visit>
void ConsumeChildren(CXmlElement& parent, Visit visit) {
    CLinkedList<CXmlElement>& children = parent.m_Children;
    parent.m_pCursor = nullptr;
    while (!children.IsEmpty()) {
        CLinkedListElement<CXmlElement>* node = children.First();
        const bool goOn = visit(*node->m_pData);
        delete node->m_pData;
        CLinkedList<CXmlElement>::RemoveNode(node);
        if (!goOn) return;
    }
}

// Walks one parsed document into a profile. Reads the vocabulary and the
// settings as they stand, appends sections and keys in document order and
// keeps the counters.
class ProfileTreeReader {
public:
    explicit ProfileTreeReader(CXmlProfile& profile) : m_profile(profile) {}

    void ReadSections(CXmlElement& root) {
        m_sectionNames.Reset(root.m_Children.Count());
        ConsumeChildren(root, [this](CXmlElement& element) { return ReadSection(element); });
    }

private:
    // False when the section's name repeats one loaded before: the load
    // ends there.
    bool ReadSection(CXmlElement& element) {
        if (element.m_strName != m_profile.m_strTagSection) return true;
        std::string name = element.GetValue(m_profile.m_strAttrName.c_str());
        if (name.empty()) return true;
        const std::int32_t readOnly =
            ReadInteger(element.GetValue(m_profile.m_strAttrReadOnly.c_str()));
        if (m_sectionNames.Contains(name)) {
            m_profile.m_bDupSection = 1;
            return false;
        }
        ReadKeys(element, name, readOnly);
        return true;
    }

    // Reads the key elements of one section element. The section itself is
    // created with its first usable key, so an element without one leaves no
    // section behind (and a later element of its name is not a repeat).
    void ReadKeys(CXmlElement& sectionElement, const std::string& sectionName,
                  std::int32_t readOnly) {
        CXmlProfileSection* section = nullptr;
        const bool skipDuplicates = m_profile.m_bSkipDupKeys != 0;
        if (skipDuplicates) m_keyNames.Reset(sectionElement.m_Children.Count());
        ConsumeChildren(sectionElement, [&](CXmlElement& element) {
            if (element.m_strName != m_profile.m_strTagKey) return true;
            std::string name = element.GetValue(m_profile.m_strAttrName.c_str());
            std::string value = element.GetValue(m_profile.m_strAttrValue.c_str());
            const std::int32_t keyReadOnly =
                ReadInteger(element.GetValue(m_profile.m_strAttrReadOnly.c_str()));
            const std::int32_t xsFlag =
                ReadInteger(element.GetValue(m_profile.m_strAttrXsFlag.c_str()));
            const std::int32_t sjFlag =
                ReadInteger(element.GetValue(m_profile.m_strAttrSjFlag.c_str()));
            if (name.empty() || value.empty()) {
                ++m_profile.m_nBadKeys;
                return true;
            }
            if (section == nullptr) section = AddSection(sectionName, readOnly);
            if (skipDuplicates && !m_keyNames.AddIfNew(name)) {
                ++m_profile.m_nDupKeys;
                return true;
            }
            auto* key = new CXmlProfileKey();
            key->m_strName = std::move(name);
            key->m_strValue = std::move(value);
            key->m_bReadOnly = keyReadOnly;
            key->m_nXsFlag = xsFlag;
            key->m_nSjFlag = sjFlag;
            AppendOwned(section->m_Keys, key);
            return true;
        });
    }

    CXmlProfileSection* AddSection(const std::string& name, std::int32_t readOnly) {
        auto* section = new CXmlProfileSection();
        section->m_strName = name;
        section->m_bReadOnly = readOnly;
        AppendOwned(m_profile.m_Sections, section);
        m_sectionNames.Add(name);
        return section;
    }

    // Appends an item that the list's owner is to delete; should the node's
    // allocation fail, the item is deleted here so that nothing leaks.
    template <class T>
    static void AppendOwned(CLinkedList<T>& list, T* item) {
        try {
            list.AddTail(item);
        } catch (...) {
            delete item;
            throw;
        }
    }

    CXmlProfile& m_profile;
    NameSet m_sectionNames;   // every section created so far
    NameSet m_keyNames;       // keys of the section being read
};

}  // namespace

int CXmlProfile::Load(const char* fileName, ENCODING encoding) {
    // Copied first: the name may live in a key that the reset deletes.
    std::string name = fileName != nullptr ? fileName : "";
    DeleteContents();
    m_nDupKeys = 0;
    m_nBadKeys = 0;
    m_bDupSection = 0;
    m_nEncoding = ENCODING_AUTO;
    m_strFileName = std::move(name);

    CXmlParser parser;
    if (m_strFileName.empty() ||
        parser.Load(m_strFileName.c_str(), static_cast<CXmlParser::ENCODING>(encoding)) == 0) {
        m_bModified = 0;
        return 0;
    }
    m_nEncoding = encoding;

    // The walk needs the tree only, not the parser's copy of the text.
    std::string().swap(parser.m_strSource);
    CXmlElement& root = *parser.GetRootElement();
    if (root.m_strName == m_strTagProfile) ProfileTreeReader(*this).ReadSections(root);

    m_bFileOpen = 1;
    const int result = m_bDupSection != 0 ? 0 : 1;
    m_bModified = 0;
    Dump();
    return result;
}

std::uint32_t CXmlProfile::GetProfileFileSize(const char* fileName) {
    if (fileName == nullptr) return 0;
    platform::FileHandle file = platform::OpenExisting(fileName);
    if (!platform::IsValid(file)) return 0;
    std::uint32_t size = 0;
    if (!platform::FileSize(file, &size)) size = 0;
    platform::CloseFile(file);
    return size;
}

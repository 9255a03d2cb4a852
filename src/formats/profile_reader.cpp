// The XML profile file reader: Load and GetProfileFileSize.
//
// Load reads the file as CXmlParser::Load reads it and runs the parser's own
// scan over the text (xml/xml_scan.h), with a builder that sees the elements
// as they come instead of an element tree: the profile needs only the root's
// name, the root's children and their children, by name and attribute text,
// in document order, and the scan gives exactly those of the tree that
// Parse would build. Attributes are read from the text in place.
//
// Repeated names are found through call-local hash indexes over the records
// already created; they give exactly the answers of FindSection and FindKey
// on the sections and keys loaded so far, without walking the lists for
// every element, so a load stays linear in the size of the file.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/codepage.h"
#include "base/path_text.h"
#include "platform/platform.h"
#include "runtime/record_pool.h"
#include "formats/editor_lines.h"
#include "profile/folded_index.h"
#include "formats/profile_skips.h"
#include "formats/reading_stop.h"
#include "formats/xml_escape.h"
#include "vevore/profile_check.h"
#include "vevore/xml_parser.h"
#include "vevore/xml_profile.h"
#include "xml/xml_attribute.h"
#include "xml/xml_file_text.h"
#include "xml/xml_scan.h"

namespace platform = vevore::platform;

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Decimal text to an integer by the rule of the C library's atoi: leading
// white space, an optional sign, digits up to the first other character, 0
// without digits. Out-of-range numbers saturate instead of being undefined.
std::int32_t ReadInteger(std::string_view text) {
    // Most numbers of a profile file are flags of one digit, a few negative.
    const bool negativeDigit = text.size() == 2 && text[0] == '-';
    if (text.size() == 1 || negativeDigit) {
        const char digit = text.back();
        if (digit >= '0' && digit <= '9') return negativeDigit ? '0' - digit : digit - '0';
    }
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

// Appends an item that the list's owner is to delete; should the node's
// allocation fail, the item is deleted here so that nothing leaks.
template <class T>
void AppendOwned(CLinkedList<T>& list, T* item) {
    try {
        list.AddTail(item);
    } catch (...) {
        delete item;
        throw;
    }
}

// The observer of a plain Load: nothing to tell, nothing compiled in.
struct NoSkipObserver {
    static constexpr bool kKeepsKeys = true;
    void RepeatedSection(const std::string&, std::string_view) {}
    void KeyWithoutName(const std::string&, std::string_view) {}
    void RepeatedKey(const std::string&, const std::string&, std::string_view) {}
    void StoredKey(const CXmlProfileSection&, const CXmlProfileKey&, std::string_view) {}
    void Opened(std::string_view) {}
    void Closed(std::string_view) {}
};

// A scan builder that fills a profile (cleared by the caller). Reads the
// vocabulary and the settings as they stand, appends sections and keys in
// document order and keeps the counters. The observer hears of each element
// skipped, with the tag text (a view of the scanned text, where the tag
// lies there) that it came from, and of each key stored, with its value
// attribute's text as written (a view of the same kind); and of every
// element opened below the root (its name, a view of the same kind) and
// closed (the end tag's content, as the scan gives it).
//
// An observer without kKeepsKeys leaves the sections without keys: each key
// record then only tells repeats within its section element, is reused for
// the next section element, and the value is not decoded; the observer sees
// the key once, as StoredKey, with its section.
//
// Depth 1 elements are the root's children, candidates for sections; a
// depth 2 element is a child of the depth 1 element opened last, a candidate
// for a key of it. Nothing deeper matters, and neither does text.
template <class Observer>
class ProfileStreamReader {
public:
    static constexpr bool kKeepsText = false;
    void ReplaceText(std::string_view) {}
    void ClearText() {}

    // text is what will be scanned: its size tells how large a section may
    // grow.
    ProfileStreamReader(CXmlProfile& profile, Observer& observer, std::string_view text)
        : m_profile(profile), m_text(text), m_observer(observer),
          m_skipDuplicateKeys(profile.m_bSkipDupKeys != 0),
          m_keyAttributeNames{profile.m_strAttrName, profile.m_strAttrValue, profile.m_strAttrReadOnly,
                              profile.m_strAttrXsFlag, profile.m_strAttrSjFlag},
          m_keyAttributes(m_keyAttributeNames, kKeyAttributes) {}

    // A root of another name gives an empty profile: nothing more to read.
    bool NameRoot(std::string_view name, std::string_view) {
        return name == m_profile.m_strTagProfile;
    }

    bool OpenChild(std::string_view name, std::string_view attributes, std::size_t depth) {
        m_observer.Opened(name);
        if (depth == 1) return OpenSectionElement(name, attributes);
        if (depth == 2 && m_inSection && name == m_profile.m_strTagKey) ReadKey(name, attributes);
        return true;
    }

    void CloseCurrent(std::string_view endTag) { m_observer.Closed(endTag); }

private:
    // A key element's attributes, in the order of m_keyAttributeNames.
    enum { kName, kValue, kReadOnly, kXsFlag, kSjFlag, kKeyAttributes };

    // False when the section's name repeats one loaded before: the load
    // ends there.
    bool OpenSectionElement(std::string_view name, std::string_view attributes) {
        m_inSection = false;
        m_section = nullptr;
        if (name != m_profile.m_strTagSection) return true;
        const std::string_view names[] = {m_profile.m_strAttrName, m_profile.m_strAttrReadOnly};
        std::size_t found[2];
        vevore::xml::FindAttributes(attributes, names, 2, found);
        vevore::xml::ReadValueAt(attributes, found[0], names[0].size(), m_sectionName);
        if (m_sectionName.empty()) return true;
        m_sectionReadOnly = ReadFlag(vevore::xml::RawValueAt(attributes, found[1], names[1].size()));
        if (FindSection(m_sectionName)) {
            m_profile.m_bDupSection = 1;
            m_observer.RepeatedSection(m_sectionName, name);
            return false;
        }
        m_inSection = true;
        m_sectionStart = attributes.data();
        if (m_skipDuplicateKeys) NewKeyIndex();
        m_sparesUsed = 0;
        return true;
    }

    // The section itself is created with its first usable key, so an
    // element without one leaves no section behind (and a later element of
    // its name is not a repeat).
    //
    // Values are cut from the attribute text and decoded only when they hold
    // a reference: a key's strings are built once, in the key itself.
    void ReadKey(std::string_view tag, std::string_view attributes) {
        std::string_view raw[kKeyAttributes];
        vevore::xml::FindRawValues(attributes, m_keyAttributes, raw);
        if (raw[kName].empty() || raw[kValue].empty()) {
            ++m_profile.m_nBadKeys;
            m_observer.KeyWithoutName(m_sectionName, tag);
            return;
        }
        // The decoded name, in place when it holds no reference.
        std::string_view name = raw[kName];
        if (HasReference(name)) {
            vevore::xml::DecodeValue(name, m_scratch);
            name = m_scratch;
        }
        if (m_section == nullptr) m_section = AddSection();
        // The index slot is a cache miss in a large section: it is fetched
        // while the key is built, and a repeated key is dropped afterwards.
        std::uint64_t hash = 0;
        if (m_skipDuplicateKeys) {
            GrowKeyIndex(attributes.data());
            hash = vevore::FoldedHash(name);
            m_keyIndex.Prefetch(hash);
        }
        CXmlProfileKey* key = NewKey(name, raw[kValue]);
        key->m_bReadOnly = ReadFlag(raw[kReadOnly]);
        key->m_nXsFlag = ReadFlag(raw[kXsFlag]);
        key->m_nSjFlag = ReadFlag(raw[kSjFlag]);
        vevore::FoldedIndex<CXmlProfileKey*>::Probe probe{nullptr, 0};
        if (m_skipDuplicateKeys) {
            probe = m_keyIndex.FindForAdd(hash, key->m_strName, KeyName);
            if (probe.found != nullptr) {
                m_observer.RepeatedKey(m_sectionName, key->m_strName, tag);
                DropKey(key);
                ++m_profile.m_nDupKeys;
                return;
            }
        }
        if constexpr (Observer::kKeepsKeys) AppendOwned(m_section->m_Keys, key);
        if (m_skipDuplicateKeys) m_keyIndex.AddAt(probe, hash, key);
        m_observer.StoredKey(*m_section, *key, raw[kValue]);
    }

    CXmlProfileKey* NewKey(std::string_view name, std::string_view rawValue) {
        if constexpr (!Observer::kKeepsKeys) {
            if (m_sparesUsed == m_spareKeys.size()) {
                m_spareKeys.push_back(std::make_unique<CXmlProfileKey>());
            }
            CXmlProfileKey* key = m_spareKeys[m_sparesUsed++].get();
            key->m_strName.assign(name);
            return key;
        }
        auto* key = new CXmlProfileKey();
        try {
            key->m_strName.append(name);  // the new key's strings are empty
            vevore::xml::DecodeValue(rawValue, key->m_strValue);
        } catch (...) {
            delete key;
            throw;
        }
        return key;
    }

    // The key made last, not stored.
    void DropKey(CXmlProfileKey* key) {
        if constexpr (Observer::kKeepsKeys) {
            delete key;
        } else {
            --m_sparesUsed;
        }
    }

    // An empty index for the keys of a section element. The table of the
    // one before is kept while its keys filled a fair part of it: clearing
    // it costs its size, a few times those keys, and the next section then
    // grows its index less often. A table left nearly empty is dropped, so
    // that small sections after a large one do not clear the large table.
    void NewKeyIndex() {
        if (m_keyIndex.Size() * 8 >= m_keyIndex.TableSize()) {
            m_keyIndex.Clear();
        } else {
            m_keyIndex = vevore::FoldedIndex<CXmlProfileKey*>();
        }
    }

    // Past the processor's caches every growth of an index moves each value
    // to a slot that misses them. A large index that is full grows at once
    // to hold what the rest of the text would hold at the bytes per key of
    // its section so far (at most fourfold), rather than doubling again and
    // again; the estimate is exact for a section that runs to the end. Done
    // before the probe, so that the slot prefetched is the one probed and
    // the probe never grows the index.
    void GrowKeyIndex(const char* at) {
        constexpr std::size_t kLargeTable = std::size_t{1} << 14;  // 16,384 slots, 128 KiB
        const std::size_t table = m_keyIndex.TableSize();
        const std::size_t used = m_keyIndex.Size();
        if (2 * (used + 1) <= table) return;
        // Grown here rather than by the probe, which comes after the key is
        // made: an allocation that fails then leaves no key behind.
        if (table < kLargeTable) return m_keyIndex.Reserve(used + 1);
        // Tags the scan had to copy lie outside the text: no estimate then.
        if (!InText(at) || !InText(m_sectionStart) || at <= m_sectionStart) {
            return m_keyIndex.Reserve(used + 1);
        }
        const std::size_t bytesPerKey = static_cast<std::size_t>(at - m_sectionStart) / used + 1;
        const std::size_t keysLeft = static_cast<std::size_t>(m_text.data() + m_text.size() - at) / bytesPerKey;
        m_keyIndex.Reserve(std::min(used + keysLeft, 2 * table));
    }

    bool InText(const char* at) const {
        return at >= m_text.data() && at < m_text.data() + m_text.size();
    }

    static bool HasReference(std::string_view raw) {
        return raw.find('&') != std::string_view::npos;
    }

    // A flag's number straight from its undecoded text: a reference decodes
    // to '"', '<', '>' or '&', none of which can continue a number, so the
    // number ends at the first '&' either way.
    static std::int32_t ReadFlag(std::string_view raw) { return ReadInteger(raw); }

    bool FindSection(const std::string& name) const {
        return m_sectionIndex.Find(vevore::FoldedHash(name), name, SectionName) != nullptr;
    }

    CXmlProfileSection* AddSection() {
        auto* section = new CXmlProfileSection();
        section->m_strName = m_sectionName;
        section->m_bReadOnly = m_sectionReadOnly;
        AppendOwned(m_profile.m_Sections, section);
        m_sectionIndex.Add(vevore::FoldedHash(section->m_strName), section);
        return section;
    }

    static std::string_view KeyName(const CXmlProfileKey* key) { return key->m_strName; }
    static std::string_view SectionName(const CXmlProfileSection* section) {
        return section->m_strName;
    }

    CXmlProfile& m_profile;
    const std::string_view m_text;          // what is scanned
    const char* m_sectionStart = nullptr;   // where the usable section element opened last begins
    Observer& m_observer;
    const bool m_skipDuplicateKeys;
    const std::string_view m_keyAttributeNames[kKeyAttributes];
    const vevore::xml::AttributeNameSet m_keyAttributes;
    bool m_inSection = false;               // the depth 1 element opened last is a usable section element
    std::string m_sectionName;              // its name attribute
    std::int32_t m_sectionReadOnly = 0;     // its readonly attribute
    CXmlProfileSection* m_section = nullptr;   // its section, once created
    std::string m_scratch;                  // a decoded key name, reused
    vevore::FoldedIndex<CXmlProfileSection*> m_sectionIndex;  // every section created
    vevore::FoldedIndex<CXmlProfileKey*> m_keyIndex;          // keys of that section
    // Without kKeepsKeys: the records of that section element's keys.
    std::vector<std::unique_ptr<CXmlProfileKey>> m_spareKeys;
    std::size_t m_sparesUsed = 0;
};

}  // namespace

int CXmlProfile::Load(const char* fileName, ENCODING encoding) {
    const vevore::record_pool::HeapScope heapScope;
    // Copied first: the name may live in a key that the reset deletes.
    std::string name = fileName != nullptr ? fileName : "";
    DeleteContents();
    m_nDupKeys = 0;
    m_nBadKeys = 0;
    m_bDupSection = 0;
    m_nEncoding = ENCODING_AUTO;
    m_strFileName = std::move(name);

    std::string text;
    if (m_strFileName.empty() ||
        !vevore::xml::ReadBlankedFileText(m_strFileName.c_str(),
                                          static_cast<CXmlParser::ENCODING>(encoding), text) ||
        text.empty()) {
        m_bModified = 0;
        return 0;
    }
    m_nEncoding = encoding;

    NoSkipObserver observer;
    ProfileStreamReader<NoSkipObserver> reader(*this, observer, text);
    vevore::xml::ScanDocument(text, reader);

    m_bFileOpen = 1;
    const int result = m_bDupSection != 0 ? 0 : 1;
    m_bModified = 0;
    Dump();
    return result;
}

std::uint32_t CXmlProfile::GetProfileFileSize(const char* fileName) {
    if (fileName == nullptr) return 0;
    std::uint64_t size = 0;
    platform::FileHandle file = platform::OpenExisting(fileName, &size);
    if (!platform::IsValid(file)) return 0;
    platform::CloseFile(file);
    // A size that the result cannot hold is no size, never the size cut short.
    return size <= UINT32_MAX ? static_cast<std::uint32_t>(size) : 0;
}

namespace vevore {
namespace {

ProfileSkip MakeSkip(ProfileSkip::Kind kind, std::size_t line, const std::string& section = {},
                     const std::string& key = {}) {
    return ProfileSkip{kind, line, section, key, ProfileSkip::kNoStop, std::string()};
}

// Collects the skips with their lines. Line starts are taken from the text
// before its line breaks are blanked; a tag's place is its name's position
// in the scanned text (a tag the scan had to copy is placed where the last
// one was).
class SkipCollector {
public:
    SkipCollector(const std::string& text, const CXmlProfile& profile)
        : text_(text), stops_(text, profile.m_strTagSection, profile.m_strTagKey) {
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (EndsEditorLine(text, at)) breaks_.push_back(at);
        }
    }

    void RepeatedSection(const std::string& section, std::string_view tag) {
        Add(ProfileSkip::kRepeatedSection, section, std::string(), tag);
    }
    void KeyWithoutName(const std::string& section, std::string_view tag) {
        Add(ProfileSkip::kKeyWithoutName, section, std::string(), tag);
    }
    void RepeatedKey(const std::string& section, const std::string& key, std::string_view tag) {
        Add(ProfileSkip::kRepeatedKey, section, key, tag);
    }
    static constexpr bool kKeepsKeys = true;
    void StoredKey(const CXmlProfileSection&, const CXmlProfileKey&, std::string_view) {}
    void Opened(std::string_view name) {
        ++depth_;
        stops_.Opened(name);
    }
    void Closed(std::string_view endTag) {
        --depth_;
        stops_.Closed(endTag);
    }

    std::size_t depth() const { return depth_; }
    std::size_t LastLine() const { return LineOf(text_.empty() ? 0 : text_.size() - 1); }
    std::vector<ProfileSkip>& skips() { return skips_; }

    // A load that stops reading early, in the structure or at a zero byte
    // that ends the text (while the file goes on after it).
    std::optional<ProfileSkip> EarlyStop(bool goesOnAfterZero) const {
        if (const std::optional<ReadingStop>& stop = stops_.stop()) return StopSkip(*stop);
        if (!goesOnAfterZero) return std::nullopt;
        ProfileSkip skip = MakeSkip(ProfileSkip::kStopsEarly, LineOf(text_.size()));
        skip.stop = ProfileSkip::kZeroByte;
        return skip;
    }

    // A load that stops reading for a while, and then reads on.
    std::optional<ProfileSkip> PassedOver() const {
        const std::optional<ReadingStop> passed = stops_.passedOver();
        if (!passed) return std::nullopt;
        ProfileSkip skip = StopSkip(*passed);
        skip.resumes = LineOf(passed->resumesAt);
        return skip;
    }

    // Puts skip among the others by its line.
    void Insert(ProfileSkip skip) {
        auto later = std::upper_bound(
            skips_.begin(), skips_.end(), skip.line,
            [](std::size_t line, const ProfileSkip& other) { return line < other.line; });
        skips_.insert(later, std::move(skip));
    }

private:
    void Add(ProfileSkip::Kind kind, const std::string& section, const std::string& key,
             std::string_view tag) {
        const char* base = text_.data();
        if (tag.data() >= base && tag.data() < base + text_.size()) {
            last_at_ = static_cast<std::size_t>(tag.data() - base);
        }
        skips_.push_back(MakeSkip(kind, LineOf(last_at_), section, key));
    }

    ProfileSkip StopSkip(const ReadingStop& stop) const {
        ProfileSkip skip = MakeSkip(ProfileSkip::kStopsEarly, LineOf(stop.at));
        skip.stop = stop.cause == ReadingStop::kNamelessElement ? ProfileSkip::kNamelessElement
                                                                : ProfileSkip::kUnclosedElement;
        skip.element = stop.element;
        return skip;
    }

    std::size_t LineOf(std::size_t at) const {
        return static_cast<std::size_t>(std::lower_bound(breaks_.begin(), breaks_.end(), at) -
                                        breaks_.begin()) + 1;
    }

    const std::string& text_;
    std::vector<std::size_t> breaks_;
    std::vector<ProfileSkip> skips_;
    std::size_t last_at_ = 0;
    std::size_t depth_ = 0;
    ReadingStopFinder stops_;
};

// True when the text ends inside a tag ("<" without its ">"), inside a
// section or key element, or before the root's end tag.
bool EndsInsideAnElement(const std::string& text, const std::string& root, std::size_t depth) {
    if (depth > 0) return true;
    const std::size_t lastLess = text.rfind('<');
    if (lastLess == std::string::npos) return false;
    const std::size_t lastGreater = text.rfind('>');
    if (lastGreater == std::string::npos || lastGreater < lastLess) return true;
    const std::size_t start = text.find("<" + root);
    if (start == std::string::npos) return false;
    const std::size_t startEnd = text.find('>', start);
    if (startEnd != std::string::npos && text[startEnd - 1] == '/') return false;  // <root/>
    const std::size_t end = text.rfind("</" + root);
    return end == std::string::npos || end < start;
}

}  // namespace

std::vector<ProfileSkip> ListProfileSkips(const CXmlProfile& profile, std::string_view fileName,
                                          CXmlProfile::ENCODING encoding) {
    const std::optional<std::string> path = PathText(fileName);
    std::string text;
    bool goesOnAfterZero = false;
    if (!path ||
        !xml::ReadFileText(path->c_str(), static_cast<CXmlParser::ENCODING>(encoding), text,
                           goesOnAfterZero) ||
        text.empty()) {
        return {};
    }
    // The vocabulary and settings that decide what a load skips.
    CXmlProfile scratch;
    scratch.m_strTagProfile = profile.m_strTagProfile;
    scratch.m_strTagSection = profile.m_strTagSection;
    scratch.m_strTagKey = profile.m_strTagKey;
    scratch.m_strAttrName = profile.m_strAttrName;
    scratch.m_strAttrValue = profile.m_strAttrValue;
    scratch.m_strAttrReadOnly = profile.m_strAttrReadOnly;
    scratch.m_strAttrXsFlag = profile.m_strAttrXsFlag;
    scratch.m_strAttrSjFlag = profile.m_strAttrSjFlag;
    scratch.m_bSkipDupKeys = profile.m_bSkipDupKeys;

    SkipCollector collector(text, scratch);
    xml::BlankLineBreaksAndTabs(text);
    ProfileStreamReader<SkipCollector> reader(scratch, collector, text);
    xml::ScanDocument(text, reader);
    const std::vector<ProfileSkip>& skips = collector.skips();
    const bool stopped = !skips.empty() && skips.back().kind == ProfileSkip::kRepeatedSection;
    if (std::optional<ProfileSkip> passed = collector.PassedOver()) {
        collector.Insert(std::move(*passed));
    }
    // An early stop leaves the reader inside elements at the end: the text
    // then seems cut short where it is not.
    if (stopped) return std::move(collector.skips());
    if (std::optional<ProfileSkip> early = collector.EarlyStop(goesOnAfterZero)) {
        collector.Insert(std::move(*early));
    } else if (EndsInsideAnElement(text, scratch.m_strTagProfile, collector.depth())) {
        collector.Insert(MakeSkip(ProfileSkip::kTruncated, collector.LastLine()));
    }
    return std::move(collector.skips());
}

namespace {

// Finds the key that FindSection and FindKey would find after the load: the
// first section created under a matching name, and in it the first key
// stored under a matching name (sections and keys are stored in file order).
// In a double-byte code page it also tries Save's escaping on every other
// name and value; elsewhere that escaping refuses only a zero byte, which
// no loaded text holds.
class ValueFinder {
public:
    static constexpr bool kKeepsKeys = false;

    ValueFinder(std::string_view text, const CXmlProfile& profile, std::string_view section,
                std::string_view key)
        : text_(text), sectionName_(section), keyName_(key),
          checkSavable_(IsDoubleByteCodePage()),
          stops_(text, profile.m_strTagSection, profile.m_strTagKey) {}

    void RepeatedSection(const std::string&, std::string_view) {}
    void KeyWithoutName(const std::string&, std::string_view) {}
    void RepeatedKey(const std::string&, const std::string&, std::string_view) {}
    void StoredKey(const CXmlProfileSection& section, const CXmlProfileKey& key,
                   std::string_view raw) {
        const bool newSection = &section != lastSection_;
        lastSection_ = &section;
        if (newSection && matchedSection_ == nullptr &&
            EqualsNoCase(section.m_strName, sectionName_)) {
            matchedSection_ = &section;
        }
        bool target = false;
        if (!place_.found && &section == matchedSection_ && EqualsNoCase(key.m_strName, keyName_)) {
            target = true;
            Take(section, key, raw);
        }
        if (checkSavable_ && place_.savable) {
            place_.savable = (!newSection || Escapes(section.m_strName)) && Escapes(key.m_strName);
            if (!target) {
                xml::DecodeValue(raw, value_);
                place_.savable = place_.savable && Escapes(value_);
            }
        }
    }
    void Opened(std::string_view name) { stops_.Opened(name); }
    void Closed(std::string_view endTag) { stops_.Closed(endTag); }

    // Once the scan has ended.
    ValuePlace place() const {
        ValuePlace place = place_;
        place.stops_early = stops_.stop().has_value() || stops_.passedOver().has_value();
        return place;
    }

private:
    void Take(const CXmlProfileSection& section, const CXmlProfileKey& key, std::string_view raw) {
        place_.found = true;
        place_.read_only = section.m_bReadOnly != 0 || key.m_bReadOnly != 0;
        // A value from a tag the scan had to copy has no place in the text.
        const char* base = text_.data();
        place_.in_text = raw.data() >= base && raw.data() + raw.size() <= base + text_.size();
        if (!place_.in_text) return;
        place_.begin = static_cast<std::size_t>(raw.data() - base);
        place_.end = place_.begin + raw.size();
    }

    bool Escapes(const std::string& text) {
        escaped_.clear();
        return AppendXmlEscaped(escaped_, text, false);
    }

    std::string_view text_;
    std::string_view sectionName_, keyName_;
    const bool checkSavable_;
    const CXmlProfileSection* lastSection_ = nullptr;
    const CXmlProfileSection* matchedSection_ = nullptr;
    ValuePlace place_;
    std::string value_, escaped_;
    ReadingStopFinder stops_;
};

}  // namespace

ValuePlace FindValuePlace(CXmlProfile& profile, std::string_view text, std::string_view section,
                          std::string_view key) {
    const std::string blanked = xml::CopyBlanked(text);
    ValueFinder finder(blanked, profile, section, key);
    ProfileStreamReader<ValueFinder> reader(profile, finder, blanked);
    xml::ScanDocument(blanked, reader);
    return finder.place();
}

}  // namespace vevore

// Attribute lookup in raw attribute text: CXmlElement::GetValue and the
// shared ReadAttribute. The value is found and decoded in place; nothing is
// copied but the decoded value itself.
#include "xml/xml_attribute.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/codepage.h"
#include "vevore/xml_element.h"
#include "xml/xml_text.h"

namespace vevore::xml {

namespace {

constexpr std::size_t kMissing = std::string_view::npos;

// The next '"' byte at or after from, found by memchr also for short values:
// a byte loop's exit is hard for the processor to predict.
std::size_t FindQuoteByte(std::string_view text, std::size_t from) {
    if (from >= text.size()) return kMissing;
    const void* quote = std::memchr(text.data() + from, '"', text.size() - from);
    return quote != nullptr ? static_cast<std::size_t>(static_cast<const char*>(quote) - text.data())
                            : kMissing;
}

struct NameBreakTable {
    bool isBreak[256] = {};
    constexpr NameBreakTable() {
        // The white space of IsWhitespace, written out to be constant.
        for (int c = 0; c < 256; ++c) isBreak[c] = c == '"' || c == ' ' || (c >= '\t' && c <= '\r');
    }
};
constexpr NameBreakTable kNameBreaks;

// White space or a double quote: the bytes after which the name-start state
// of the attribute scan can change.
inline bool IsNameBreak(char c) { return kNameBreaks.isBreak[static_cast<unsigned char>(c)]; }

bool HasNameBreak(std::string_view name) {
    for (const char c : name) {
        if (IsNameBreak(c)) return true;
    }
    return false;
}

// name is not empty.
bool KeyAt(std::string_view text, std::size_t pos, std::string_view name) {
    return text[pos] == name[0] && text.size() - pos > name.size() && text[pos + name.size()] == '=' &&
           std::memcmp(text.data() + pos, name.data(), name.size()) == 0;
}

// Fills positions[i] for the non-empty names: where "name=" stands at a
// place an attribute name can begin, at the start of the text or after white
// space, and outside a double-quoted value. A name or value that itself
// holds "name=" is thus never taken for it. Where a name begins does not
// depend on the names looked for, so one pass serves them all. Outside the
// double-byte code pages every byte below 0x80 is a character of its own,
// which is all this scan looks at, so it steps by bytes there.
//
// The scan begins at from, where atNameStart tells whether a name can begin
// (as at the start of the text); it is never inside a quoted value there.
template <bool kDoubleByte>
void FindKeys(std::string_view text, const std::string_view* names, std::size_t count,
              std::size_t* positions, std::size_t* ends, std::size_t missing, std::size_t from = 0,
              bool atNameStart = true) {
    // Bytes that can begin one of the names: most name starts begin none.
    std::uint64_t firstBytes[4] = {};
    for (std::size_t i = 0; i < count; ++i) {
        if (names[i].empty()) continue;
        const unsigned char first = static_cast<unsigned char>(names[i][0]);
        firstBytes[first >> 6] |= std::uint64_t{1} << (first & 63);
    }
    // The name found last whose value opens with '"': the next quoted value
    // the scan steps over is its value, whose end ReadValueAt would seek.
    std::size_t valueOwner = kMissing;
    std::size_t pos = from;
    while (pos < text.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[pos]);
        if (atNameStart && (firstBytes[byte >> 6] >> (byte & 63) & 1) != 0) {
            std::size_t skip = 0;
            for (std::size_t i = 0; i < count; ++i) {
                if (positions[i] == kMissing && !names[i].empty() && KeyAt(text, pos, names[i])) {
                    positions[i] = pos;
                    --missing;
                    // Inside a found name without white space or quotes no
                    // other name begins: resume at its "=".
                    if (!kDoubleByte && !HasNameBreak(names[i])) {
                        skip = names[i].size();
                        const std::size_t opener = pos + skip + 1;
                        if (ends != nullptr && opener < text.size() && text[opener] == '"') valueOwner = i;
                    }
                }
            }
            if (missing == 0 && valueOwner == kMissing) return;
            pos += skip;
        }
        const char c = text[pos];
        if constexpr (!kDoubleByte) {
            // No name begins inside a run of bytes that are neither white
            // space nor quotes: step over the run at once.
            if (!IsNameBreak(c)) {
                do {
                    ++pos;
                } while (pos < text.size() && !IsNameBreak(text[pos]));
                atNameStart = false;
                continue;
            }
        }
        const std::size_t length = kDoubleByte ? CharLength(text, pos) : 1;
        if (length != 1) {
            atNameStart = false;
        } else if (c == '"') {
            // No name begins inside a quoted value: go to its closing quote.
            const std::size_t close =
                kDoubleByte ? FindChar(text, '"', pos + 1) : FindQuoteByte(text, pos + 1);
            if (valueOwner != kMissing) {
                ends[valueOwner] = close == kMissing ? text.size() : close;
                valueOwner = kMissing;
                if (missing == 0) return;
            }
            if (close == kMissing) return;
            atNameStart = false;
            pos = close + 1;
            continue;
        } else {
            atNameStart = IsWhitespace(c);
        }
        pos += length;
    }
}

// A name without white space, quotes or "=", as every usual vocabulary has.
bool IsPlainName(std::string_view name) {
    return !name.empty() && !HasNameBreak(name) && name.find('=') == std::string_view::npos;
}

// Names are a few bytes long: a loop costs less than a call of memcmp.
bool SameBytes(const char* a, const char* b, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// The next '"' at or after from, or text.size().
std::size_t NextQuote(std::string_view text, std::size_t from) {
    const std::size_t found = FindQuoteByte(text, from);
    return found == kMissing ? text.size() : found;
}

// FindKeys<false> for a set of distinct plain names, fast where the text has
// the usual form, name="value" one blank apart: at a name start each name
// is tried with '="' behind it, beginning with the one after the name found
// last, as files list them in one order, and a value is skipped to its
// closing quote at once. At the first byte that does not fit the form,
// FindKeys<false> goes on from there in the state the rules have there.
void FindUsualKeys(std::string_view text, const AttributeNameSet& names, std::size_t* positions,
                   std::size_t* ends, std::size_t missing) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    const std::size_t count = names.size();
    std::size_t pos = 0;     // a name start
    std::size_t first = 0;   // the name tried first
    while (pos < size) {
        std::size_t match = count;
        std::size_t length = 0;
        for (std::size_t tried = 0, i = first; tried < count; ++tried, i = i + 1 == count ? 0 : i + 1) {
            length = names[i].size();
            if (length == 0 || pos + length + 2 > size || data[pos + length] != '=' ||
                data[pos + length + 1] != '"' || !SameBytes(data + pos, names[i].data(), length)) {
                continue;
            }
            match = i;
            break;
        }
        if (match == count) break;
        const std::size_t close = NextQuote(text, pos + length + 2);
        if (positions[match] == kMissing) {
            positions[match] = pos;
            if (ends != nullptr) ends[match] = close;
            if (--missing == 0) return;
        }
        first = match + 1 == count ? 0 : match + 1;
        pos = close + 1;
        if (pos >= size) return;  // the text ends at the value or inside it
        if (data[pos] != ' ' || pos + 1 == size || IsNameBreak(data[pos + 1])) {
            FindKeys<false>(text, names.data(), count, positions, ends, missing, pos, false);
            return;
        }
        ++pos;
    }
    FindKeys<false>(text, names.data(), count, positions, ends, missing, pos, true);
}

struct Reference {
    std::string_view written;
    char decoded;
};

// The four references, each a "&" followed by letters and ";": no two
// occurrences can overlap and no decoded character starts a new one, so one
// left-to-right pass gives what four whole-text replacements in the order
// quot, lt, gt, amp would give.
constexpr Reference kReferences[] = {
    {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};

// Appends raw to value with the references decoded. Only an "&" that starts
// a character of the code page can start a reference.
void AppendDecoded(std::string_view raw, std::string& value) {
    const bool doubleByte = IsDoubleByteCodePage();
    std::size_t copied = 0;
    std::size_t pos = 0;
    while (pos < raw.size()) {
        if (raw[pos] == '&') {
            const std::string_view rest = raw.substr(pos);
            const Reference* match = nullptr;
            for (const Reference& reference : kReferences) {
                if (rest.compare(0, reference.written.size(), reference.written) == 0) {
                    match = &reference;
                    break;
                }
            }
            if (match != nullptr) {
                value.append(raw, copied, pos - copied);
                value += match->decoded;
                pos += match->written.size();
                copied = pos;
                continue;
            }
        }
        pos += doubleByte ? CharLength(raw, pos) : 1;
    }
    value.append(raw, copied, std::string_view::npos);
}

}  // namespace

AttributeNameSet::AttributeNameSet(const std::string_view* names, std::size_t count)
    : count_(count), nonEmpty_(0), plain_(true) {
    for (std::size_t i = 0; i < count; ++i) {
        names_[i] = names[i];
        if (!names[i].empty()) ++nonEmpty_;
        if (!names[i].empty() && !IsPlainName(names[i])) plain_ = false;
        for (std::size_t j = 0; j < i; ++j) {
            if (!names[i].empty() && names[j] == names[i]) plain_ = false;
        }
    }
}

namespace {

void FindNames(std::string_view attributes, const AttributeNameSet& names, std::size_t* positions,
               std::size_t* ends) {
    std::fill_n(positions, names.size(), kMissing);
    if (ends != nullptr) std::fill_n(ends, names.size(), kMissing);
    if (names.hasEmptyName()) {
        // An empty name looks for "=" alone, which yields the first attribute.
        const std::size_t equals = FindSubstring(attributes, "=");
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i].empty()) positions[i] = equals;
        }
    }
    const std::size_t missing = names.nonEmptyCount();
    if (missing == 0) return;
    if (IsDoubleByteCodePage()) {
        FindKeys<true>(attributes, names.data(), names.size(), positions, ends, missing);
    } else if (names.plain()) {
        FindUsualKeys(attributes, names, positions, ends, missing);
    } else {
        FindKeys<false>(attributes, names.data(), names.size(), positions, ends, missing);
    }
}

// Names are independent of each other, so they can be looked up in groups.
template <class Lookup>
void InGroups(const std::string_view* names, std::size_t count, Lookup lookup) {
    constexpr std::size_t kGroup = AttributeNameSet::kMaxNames;
    for (std::size_t first = 0; first < count; first += kGroup) {
        lookup(AttributeNameSet(names + first, count - first < kGroup ? count - first : kGroup), first);
    }
}

}  // namespace

void FindAttributes(std::string_view attributes, const std::string_view* names, std::size_t count,
                    std::size_t* positions) {
    InGroups(names, count, [&](const AttributeNameSet& group, std::size_t first) {
        FindNames(attributes, group, positions + first, nullptr);
    });
}

void FindRawValues(std::string_view attributes, const AttributeNameSet& names, std::string_view* values) {
    std::size_t positions[AttributeNameSet::kMaxNames];
    std::size_t ends[AttributeNameSet::kMaxNames];
    FindNames(attributes, names, positions, ends);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A value's end is found only after its opening quote.
        const std::size_t start = positions[i] + names[i].size() + 2;
        values[i] = ends[i] != kMissing ? std::string_view(attributes.data() + start, ends[i] - start)
                                        : RawValueAt(attributes, positions[i], names[i].size());
    }
}

void FindRawValues(std::string_view attributes, const std::string_view* names, std::size_t count,
                   std::string_view* values) {
    InGroups(names, count, [&](const AttributeNameSet& group, std::size_t first) {
        FindRawValues(attributes, group, values + first);
    });
}

std::string_view RawValueAt(std::string_view attributes, std::size_t position, std::size_t nameSize) {
    if (position == kMissing) return std::string_view();
    // The byte after "=" is taken for the opening quote, whatever it is.
    const std::size_t start = position + nameSize + 2;
    if (start >= attributes.size()) return std::string_view();
    const std::string_view raw = attributes.substr(start);
    // Outside the double-byte code pages a '"' byte is always a character.
    const std::size_t quote = IsDoubleByteCodePage() ? FindChar(raw, '"') : FindQuoteByte(raw, 0);
    return quote != kMissing ? raw.substr(0, quote) : raw;
}

void DecodeValue(std::string_view raw, std::string& value) {
    if (raw.find('&') == std::string_view::npos) {
        // Into an empty string (a new record's) an append is the shorter road.
        if (value.empty()) {
            value.append(raw);
        } else {
            value.assign(raw);
        }
        return;
    }
    value.clear();
    value.reserve(raw.size());
    AppendDecoded(raw, value);
}

void ReadValueAt(std::string_view attributes, std::size_t position, std::size_t nameSize,
                 std::string& value) {
    DecodeValue(RawValueAt(attributes, position, nameSize), value);
}

void ReadAttribute(std::string_view attributes, std::string_view name, std::string& value) {
    std::size_t position = kMissing;
    FindAttributes(attributes, &name, 1, &position);
    ReadValueAt(attributes, position, name.size(), value);
}

}  // namespace vevore::xml

std::string CXmlElement::GetValue(const char* name) const {
    std::string value;
    vevore::xml::ReadAttribute(m_strAttributes, name != nullptr ? name : "", value);
    return value;
}

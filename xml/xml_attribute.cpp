// Attribute lookup in raw attribute text: CXmlElement::GetValue and the
// shared ReadAttribute. The value is found and decoded in place; nothing is
// copied but the decoded value itself.
#include "xml/xml_attribute.h"

#include <cstdint>
#include <cstring>

#include "module/codepage.h"
#include "vevore/xml_element.h"
#include "xml/xml_text.h"

namespace vevore::xml {

namespace {

constexpr std::size_t kMissing = std::string_view::npos;

// The next '"' byte at or after from: a plain loop, as attribute values are
// too short for memchr to pay.
std::size_t FindQuoteByte(std::string_view text, std::size_t from) {
    for (std::size_t pos = from; pos < text.size(); ++pos) {
        if (text[pos] == '"') return pos;
    }
    return kMissing;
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
template <bool kDoubleByte>
void FindKeys(std::string_view text, const std::string_view* names, std::size_t count,
              std::size_t* positions, std::size_t missing) {
    // Bytes that can begin one of the names: most name starts begin none.
    std::uint64_t firstBytes[4] = {};
    for (std::size_t i = 0; i < count; ++i) {
        if (names[i].empty()) continue;
        const unsigned char first = static_cast<unsigned char>(names[i][0]);
        firstBytes[first >> 6] |= std::uint64_t{1} << (first & 63);
    }
    bool atNameStart = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        const unsigned char byte = static_cast<unsigned char>(c);
        if (atNameStart && (firstBytes[byte >> 6] >> (byte & 63) & 1) != 0) {
            for (std::size_t i = 0; i < count; ++i) {
                if (positions[i] == kMissing && !names[i].empty() && KeyAt(text, pos, names[i])) {
                    positions[i] = pos;
                    --missing;
                }
            }
            if (missing == 0) return;
        }
        const std::size_t length = kDoubleByte ? CharLength(text, pos) : 1;
        if (length != 1) {
            atNameStart = false;
        } else if (c == '"') {
            // No name begins inside a quoted value: go to its closing quote.
            const std::size_t close =
                kDoubleByte ? FindChar(text, '"', pos + 1) : FindQuoteByte(text, pos + 1);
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

void FindAttributes(std::string_view attributes, const std::string_view* names, std::size_t count,
                    std::size_t* positions) {
    std::size_t missing = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // An empty name looks for "=" alone, which yields the first attribute.
        positions[i] = names[i].empty() ? FindSubstring(attributes, "=") : kMissing;
        if (!names[i].empty()) ++missing;
    }
    if (missing == 0) return;
    if (IsDoubleByteCodePage()) {
        FindKeys<true>(attributes, names, count, positions, missing);
    } else {
        FindKeys<false>(attributes, names, count, positions, missing);
    }
}

void ReadValueAt(std::string_view attributes, std::size_t position, std::size_t nameSize,
                 std::string& value) {
    value.clear();
    if (position == kMissing) return;
    // The byte after "=" is taken for the opening quote, whatever it is.
    const std::size_t start = position + nameSize + 2;
    if (start >= attributes.size()) return;
    std::string_view raw = attributes.substr(start);
    // Outside the double-byte code pages a '"' byte is always a character.
    const std::size_t quote = IsDoubleByteCodePage() ? FindChar(raw, '"') : FindQuoteByte(raw, 0);
    if (quote != kMissing) raw = raw.substr(0, quote);
    if (raw.find('&') == std::string_view::npos) {
        value.assign(raw);
    } else {
        value.reserve(raw.size());
        AppendDecoded(raw, value);
    }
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

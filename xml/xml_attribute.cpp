// CXmlElement::GetValue: finds one attribute in the raw attribute text and
// decodes its value.
#include <cstring>
#include <string>
#include <string_view>

#include "module/codepage.h"
#include "vevore/xml_element.h"
#include "xml/xml_text.h"

namespace {

// Position of key ("name=") where an attribute name really begins: at the
// start of the text or after white space, and outside a double-quoted value.
// A name or value that itself holds "name=" is thus never taken for it.
std::size_t FindAttributeKey(std::string_view text, std::string_view key) {
    const bool doubleByte = vevore::IsDoubleByteCodePage();
    bool inQuotes = false;
    bool atNameStart = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (!inQuotes && atNameStart && text.compare(pos, key.size(), key) == 0) return pos;
        // Outside the double-byte code pages every byte below 0x80 is a
        // character of its own, which is all this scan looks at.
        const std::size_t length = doubleByte ? vevore::CharLength(text, pos) : 1;
        if (length == 1) {
            if (c == '"') inQuotes = !inQuotes;
            atNameStart = vevore::xml::IsWhitespace(c);
        } else {
            atNameStart = false;
        }
        pos += length;
    }
    return std::string_view::npos;
}

void DecodeReferences(std::string& value) {
    if (value.find('&') == std::string::npos) return;
    vevore::xml::ReplaceAll(value, "&quot;", "\"");
    vevore::xml::ReplaceAll(value, "&lt;", "<");
    vevore::xml::ReplaceAll(value, "&gt;", ">");
    vevore::xml::ReplaceAll(value, "&amp;", "&");
}

}  // namespace

std::string CXmlElement::GetValue(const char* name) const {
    const std::string_view text = m_strAttributes;
    std::string key = name != nullptr ? name : "";
    key += '=';
    // An empty name looks for "=" alone, which yields the first attribute.
    const std::size_t found = key.size() == 1 ? vevore::FindSubstring(text, key)
                                              : FindAttributeKey(text, key);
    if (found == std::string_view::npos) return std::string();
    // The byte after "=" is taken for the opening quote, whatever it is.
    const std::size_t start = found + key.size() + 1;
    if (start >= text.size()) return std::string();
    std::string value(text.substr(start));
    const std::size_t quote = vevore::FindChar(value, '"');
    if (quote != std::string::npos) value.erase(quote);
    DecodeReferences(value);
    return value;
}

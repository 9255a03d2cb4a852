// CXmlParser::Parse and ValidateTag.
//
// The reader's rules are those of a byte-by-byte scan with a tag and a text
// accumulator: at every "<" the current element's text is replaced by the
// trimmed text collected since the last tag, and at every ">" the tag
// collected since its "<" is classified and applied. Both accumulators are
// always ranges of the source (less the stray ">" bytes in a text), so this
// scan jumps from one "<" or ">" to the next with memchr and cuts whole
// ranges instead of visiting every byte.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "vevore/xml_parser.h"
#include "xml/xml_text.h"

namespace {

enum TagClass { kSkipped = -1, kStartTag = 0, kEndTag = 1, kEmptyElementTag = 2 };

// High bit of every byte of word that is zero, and of no other byte.
inline std::uint64_t ZeroBytes(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((word & kLow7) + kLow7) | word | kLow7);
}

// Makes every line feed, carriage return and tab of text a blank, so that
// white space inside tags is a blank from here on. Eight bytes at a time: a
// byte-wise loop costs more than the rest of the parse.
void BlankLineBreaksAndTabs(std::string& text) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    char* at = text.data();
    std::size_t left = text.size();
    for (; left >= 8; left -= 8, at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        const std::uint64_t found = ZeroBytes(word ^ (kOnes * '\t')) |
                                    ZeroBytes(word ^ (kOnes * '\n')) |
                                    ZeroBytes(word ^ (kOnes * '\r'));
        if (found == 0) continue;
        const std::uint64_t mask = (found >> 7) * 0xFF;
        word = (word & ~mask) | ((kOnes * ' ') & mask);
        std::memcpy(at, &word, 8);
    }
    for (; left > 0; --left, ++at) {
        if (*at == '\n' || *at == '\r' || *at == '\t') *at = ' ';
    }
}

// Position of the next c at or after from, or size when there is none.
std::size_t NextOf(std::string_view text, char c, std::size_t from) {
    if (from >= text.size()) return text.size();
    const void* found = std::memchr(text.data() + from, c, text.size() - from);
    return found != nullptr ? static_cast<const char*>(found) - text.data() : text.size();
}

// The classification of ValidateTag for a tag "<" body ">" whose body holds
// no further "<" (the common case): the previous-byte rules can then only
// fire at the body's first and last byte.
TagClass ClassifySimpleTag(std::string_view body, std::string_view& content) {
    if (body.empty()) {
        content = body;
        return kStartTag;
    }
    if (body.front() == '!' || body.front() == '?') return kSkipped;
    const bool endsEmpty = body.back() == '/';
    if (body.front() == '/') {
        // "</>": the "/" after "<" is never added, so "/>" removes nothing.
        if (body.size() == 1) {
            content = std::string_view();
            return kEmptyElementTag;
        }
        content = body.substr(1, body.size() - 1 - (endsEmpty ? 1 : 0));
        return endsEmpty ? kEmptyElementTag : kEndTag;
    }
    content = body.substr(0, body.size() - (endsEmpty ? 1 : 0));
    return endsEmpty ? kEmptyElementTag : kStartTag;
}

// The text accumulator for source[begin, end): the bytes less the stray ">"
// that ended empty tags in between, trimmed.
std::string_view CollectedText(std::string_view source, std::size_t begin, std::size_t end,
                               bool hasStrayGreater, std::string& scratch) {
    std::string_view text = source.substr(begin, end - begin);
    if (hasStrayGreater) {
        scratch.clear();
        for (char c : text) {
            if (c != '>') scratch += c;
        }
        text = scratch;
    }
    return vevore::xml::Trim(text);
}

// Splits tag content at its first blank into a name and trimmed attribute
// text.
void SplitNameAndAttributes(std::string_view content, CXmlElement& element) {
    const std::size_t blank = content.find(' ');
    if (blank == std::string_view::npos) {
        element.m_strName.assign(content);
        return;
    }
    element.m_strName.assign(content.substr(0, blank));
    element.m_strAttributes.assign(vevore::xml::Trim(content.substr(blank + 1)));
}

// Applies one classified tag to the tree under construction.
void ApplyTag(CXmlElement& root, CXmlElement*& current, TagClass tagClass,
              std::string_view content) {
    if (tagClass == kSkipped) return;
    if (tagClass == kStartTag || tagClass == kEmptyElementTag) {
        if (root.m_strName.empty()) {
            // The first named tag names the root; the current element stays the root.
            SplitNameAndAttributes(vevore::xml::Trim(content), root);
        } else {
            CXmlElement* child = new CXmlElement;
            try {
                child->m_pParent = current;
                SplitNameAndAttributes(content, *child);
                current->m_Children.AddTail(child);
            } catch (...) {
                delete child;
                throw;
            }
            current = child;
        }
    }
    if ((tagClass == kEndTag || tagClass == kEmptyElementTag) && current->m_pParent != nullptr) {
        current = current->m_pParent;
    }
}

}  // namespace

int CXmlParser::ValidateTag(const std::string& tag, std::string& content) {
    content.clear();
    if (tag.empty()) return kSkipped;
    int tagClass = kStartTag;
    char previous = '\0';
    for (const char c : tag) {
        if (previous == '<' && (c == '!' || c == '?')) return kSkipped;
        if (previous == '<' && c == '/') {
            tagClass = kEndTag;
        } else if (previous == '/' && c == '>') {
            tagClass = kEmptyElementTag;
            if (!content.empty()) content.pop_back();
        } else if (c != '<' && c != '>') {
            content += c;
        }
        previous = c;
    }
    return tagClass;
}

int CXmlParser::Parse(const char* text) {
    // Copied before the old tree goes: the text may be held by one of its elements.
    std::string copied(text != nullptr ? text : "");
    DeleteContents();
    m_strSource.swap(copied);
    BlankLineBreaksAndTabs(m_strSource);
    const std::string_view source = m_strSource;

    std::string scratch;          // for the rare text or tag that is not one range
    std::string tagCopy;
    std::size_t nextLess = NextOf(source, '<', 0);
    std::size_t nextGreater = NextOf(source, '>', 0);
    std::size_t textBegin = 0;
    bool textHasStrayGreater = false;
    bool inTag = false;
    bool tagHasInnerLess = false;
    std::size_t tagBegin = 0;

    for (;;) {
        const std::size_t at = nextLess < nextGreater ? nextLess : nextGreater;
        if (at >= source.size()) break;  // whatever the accumulators hold is dropped
        if (source[at] == '<') {
            if (inTag) {
                // The text accumulator is empty inside a tag.
                m_pCurrent->m_strText.clear();
                tagHasInnerLess = true;
            } else {
                const std::string_view collected =
                    CollectedText(source, textBegin, at, textHasStrayGreater, scratch);
                // Most texts between tags are indentation: nothing to replace.
                if (!collected.empty() || !m_pCurrent->m_strText.empty()) {
                    m_pCurrent->m_strText.assign(collected);
                }
                inTag = true;
                tagHasInnerLess = false;
                tagBegin = at;
            }
            nextLess = NextOf(source, '<', at + 1);
            continue;
        }
        // A ">": it closes the tag, or outside a tag it is an empty tag of its
        // own that the text accumulator does not see.
        std::string_view content;
        TagClass tagClass;
        if (!inTag) {
            tagClass = kStartTag;
            textHasStrayGreater = true;
        } else if (!tagHasInnerLess) {
            tagClass = ClassifySimpleTag(source.substr(tagBegin + 1, at - tagBegin - 1), content);
        } else {
            tagCopy.assign(source.substr(tagBegin, at + 1 - tagBegin));
            tagClass = static_cast<TagClass>(ValidateTag(tagCopy, scratch));
            content = scratch;
        }
        if (inTag) {
            inTag = false;
            textBegin = at + 1;
            textHasStrayGreater = false;
        }
        nextGreater = NextOf(source, '>', at + 1);
        ApplyTag(m_Root, m_pCurrent, tagClass, content);
    }
    return 1;
}

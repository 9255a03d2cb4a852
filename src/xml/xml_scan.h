// The one scanning routine of the XML reader, shared by CXmlParser::Parse
// (which builds an element tree) and the XML profile reader (which streams
// the elements it needs into a profile without building one).
//
// The reader's rules are those of a byte-by-byte scan with a tag and a text
// accumulator: at every "<" the current element's text is replaced by the
// trimmed text collected since the last tag, and at every ">" the tag
// collected since its "<" is classified and applied. Both accumulators are
// always ranges of the source (less the stray ">" bytes in a text), so the
// scan jumps from one "<" or ">" to the next and cuts whole ranges instead
// of visiting every byte.
//
// The scan owns the structure: which tag names the root, which element a
// start tag attaches to, when an end tag goes up. A builder only carries it
// out, so that every builder sees the same tree.
#ifndef VEVORE_XML_XML_SCAN_H
#define VEVORE_XML_XML_SCAN_H

#include <cstddef>
#include <string>
#include <string_view>

#include "xml/xml_text.h"

namespace vevore::xml {

enum TagClass { kSkipped = -1, kStartTag = 0, kEndTag = 1, kEmptyElementTag = 2 };

// Makes every line feed, carriage return and tab of text a blank, as the
// reader requires before it scans.
void BlankLineBreaksAndTabs(std::string& text);

// The same for text[0, size).
void BlankLineBreaksAndTabs(char* text, std::size_t size);

// text with its line breaks and tabs made blanks, copied and blanked a
// cache-sized piece at a time so that each byte is brought from memory once.
std::string CopyBlanked(std::string_view text);

// Classifies a whole tag text ("<" ... ">"), byte by byte: the rules of
// CXmlParser::ValidateTag. content receives the tag without its delimiters.
TagClass ClassifyTag(std::string_view tag, std::string& content);

// The same for a tag "<" body ">" whose body holds no "<" (the common case);
// content is a range of body.
TagClass ClassifySimpleTag(std::string_view body, std::string_view& content);

// The text accumulator for source[begin, end): the bytes less the stray ">"
// that ended empty tags in between, trimmed. scratch holds it when it is not
// one range of source.
std::string_view CollectedText(std::string_view source, std::size_t begin, std::size_t end,
                               bool hasStrayGreater, std::string& scratch);

// Position of the next "<" or ">" at or after from, or text.size() when
// there is none. One pass finds either byte: the scan needs whichever comes
// first, and two separate searches would each restart after every tag.
std::size_t NextDelimiter(std::string_view text, std::size_t from);

// The forms of NextDelimiter and BlankLineBreaksAndTabs that need no SSE2,
// eight bytes at a time; the others use them where SSE2 is absent (as in a
// 32-bit x86 build not told to use it) and for their last few bytes.
std::size_t NextDelimiterByWords(std::string_view text, std::size_t from);
void BlankLineBreaksAndTabsByWords(char* text, std::size_t size);

// Builder contract (Builder is any class with these members):
//   static constexpr bool kKeepsText;   false: the text calls are never made
//   void ReplaceText(std::string_view);  the current element's text becomes it
//   void ClearText();                    the current element's text becomes empty
//   bool NameRoot(std::string_view name, std::string_view attributes);
//       the root is named (name is never empty); it stays the current element
//   bool OpenChild(std::string_view name, std::string_view attributes, std::size_t depth);
//       a new last child of the current element, at depth (the root's
//       children are at 1), becomes the current element
//   void CloseCurrent(std::string_view endTag);
//       the current element's parent becomes current; endTag is the content
//       of the end tag that closes it ("section" for "</section>"), empty for
//       an empty-element tag, which closes the element it opened
// NameRoot and OpenChild return false to end the scan there. A ">" outside a
// tag opens a child named by an empty view that stands at that ">".
//
// source must already have its line breaks and tabs made blanks.
template <class Builder>
void ScanDocument(std::string_view source, Builder& builder) {
    std::string scratch;  // for the rare text or tag that is not one range
    std::string tagCopy;
    std::size_t at = NextDelimiter(source, 0);
    std::size_t textBegin = 0;
    bool textHasStrayGreater = false;
    bool inTag = false;
    bool tagHasInnerLess = false;
    std::size_t tagBegin = 0;
    bool rootNamed = false;
    std::size_t depth = 0;  // of the current element; the root is at 0

    for (;; at = NextDelimiter(source, at + 1)) {
        if (at >= source.size()) return;  // whatever the accumulators hold is dropped
        if (source[at] == '<') {
            if (inTag) {
                // The text accumulator is empty inside a tag.
                if constexpr (Builder::kKeepsText) builder.ClearText();
                tagHasInnerLess = true;
            } else {
                if constexpr (Builder::kKeepsText) {
                    builder.ReplaceText(
                        CollectedText(source, textBegin, at, textHasStrayGreater, scratch));
                }
                inTag = true;
                tagHasInnerLess = false;
                tagBegin = at;
            }
            continue;
        }
        // A ">": it closes the tag, or outside a tag it is an empty tag of its
        // own that the text accumulator does not see.
        std::string_view content;
        TagClass tagClass;
        if (!inTag) {
            tagClass = kStartTag;
            content = std::string_view(source.data() + at, 0);
            textHasStrayGreater = true;
        } else if (!tagHasInnerLess) {
            tagClass = ClassifySimpleTag(source.substr(tagBegin + 1, at - tagBegin - 1), content);
        } else {
            tagCopy.assign(source.substr(tagBegin, at + 1 - tagBegin));
            tagClass = ClassifyTag(tagCopy, scratch);
            content = scratch;
        }
        if (inTag) {
            inTag = false;
            textBegin = at + 1;
            textHasStrayGreater = false;
        }

        if (tagClass == kSkipped) continue;
        if (tagClass == kStartTag || tagClass == kEmptyElementTag) {
            if (!rootNamed) {
                // The first tag with a name names the root, from its trimmed
                // content; the current element stays the root.
                const std::string_view trimmed = Trim(content);
                if (!trimmed.empty()) {
                    rootNamed = true;
                    const std::size_t blank = trimmed.find(' ');
                    const bool stop =
                        blank == std::string_view::npos
                            ? !builder.NameRoot(trimmed, std::string_view())
                            : !builder.NameRoot(trimmed.substr(0, blank), Trim(trimmed.substr(blank + 1)));
                    if (stop) return;
                }
            } else {
                // A child's content is split untrimmed: "< b>" has an empty name.
                ++depth;
                const std::size_t blank = content.find(' ');
                const bool stop =
                    blank == std::string_view::npos
                        ? !builder.OpenChild(content, std::string_view(), depth)
                        : !builder.OpenChild(content.substr(0, blank), Trim(content.substr(blank + 1)),
                                             depth);
                if (stop) return;
            }
        }
        // The root has no parent: end tags beyond it are ignored.
        if ((tagClass == kEndTag || tagClass == kEmptyElementTag) && depth > 0) {
            --depth;
            builder.CloseCurrent(tagClass == kEndTag ? content : std::string_view());
        }
    }
}

}  // namespace vevore::xml

#endif

// A deliberately plain reader that visits every byte with a tag and a text
// accumulator, kept apart from the library's bulk scanner so that the two can
// be compared on any input. It yields the tree in the form of
// xml_test::Describe.
#ifndef VEVORE_TESTS_XML_REFERENCE_PARSER_H
#define VEVORE_TESTS_XML_REFERENCE_PARSER_H

#include <deque>
#include <string>
#include <vector>

namespace xml_reference {

// The pointers own nothing. The elements live in the store of ParseAndDescribe, and a tree is
// valid only as long as that store.
struct Element {
    std::string name, attributes, text;
    std::vector<Element*> children;
    Element* parent = nullptr;
};

inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Returns -1 for a construct to skip, 0 for a start tag, 1 for an end tag and 2 for a self-closing
// one. In "</a/>" the first slash sets 1, the second is added to the content, and the final ">"
// sets 2 and removes it again, leaving "a".
inline int Classify(const std::string& tag, std::string& content) {
    content.clear();
    if (tag.empty()) return -1;
    int cls = 0;
    char prev = 0;
    for (char c : tag) {
        if (prev == '<' && (c == '!' || c == '?')) return -1;
        if (prev == '<' && c == '/') cls = 1;
        else if (prev == '/' && c == '>') { cls = 2; if (!content.empty()) content.pop_back(); }
        else if (c != '<' && c != '>') content += c;
        prev = c;
    }
    return cls;
}

inline void Split(const std::string& content, Element& e) {
    // Only the first blank divides name from attributes. Content that starts with a blank gives an
    // empty name: " b" becomes attributes "b".
    std::size_t blank = content.find(' ');
    if (blank == std::string::npos) { e.name = content; return; }
    e.name = content.substr(0, blank);
    e.attributes = Trim(content.substr(blank + 1));
}

inline std::string Describe(const Element& e) {
    std::string out = e.name;
    if (!e.attributes.empty()) out += "[" + e.attributes + "]";
    if (!e.text.empty()) out += "{" + e.text + "}";
    if (!e.children.empty()) {
        out += "(";
        for (std::size_t i = 0; i < e.children.size(); ++i) {
            if (i) out += ",";
            out += Describe(*e.children[i]);
        }
        out += ")";
    }
    return out;
}

inline std::string ParseAndDescribe(std::string source) {
    // A deque keeps its elements in place as it grows at the end. In a vector, the parent and
    // child pointers would dangle after a reallocation.
    std::deque<Element> store;
    Element& root = store.emplace_back();
    source = source.substr(0, source.find('\0'));
    for (char& c : source) if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    std::string tag, text, content;
    bool inTag = false;
    Element* current = &root;
    for (char c : source) {
        if (c == '<') {
            tag += c;
            // Each "<" overwrites the text of the open element, so "<a>x<b/>y</a>" first stores
            // "x" and ends with "y".
            current->text = Trim(text);
            text.clear();
            inTag = true;
        } else if (c == '>') {
            tag += c;
            int cls = Classify(tag, content);
            tag.clear();
            inTag = false;
            if (cls == 0 || cls == 2) {
                // The root is filled in place until a tag gives it a name, so "<>" before "<a/>"
                // leaves no trace. Only the root's content is trimmed first.
                if (root.name.empty()) {
                    Split(Trim(content), root);
                } else {
                    Element& child = store.emplace_back();
                    child.parent = current;
                    Split(content, child);
                    current->children.push_back(&child);
                    current = &child;
                }
            }
            // A self-closing element is entered and left at once. The root has no parent, so
            // surplus end tags change nothing.
            if ((cls == 1 || cls == 2) && current->parent) current = current->parent;
        } else if (inTag) {
            tag += c;
        } else {
            text += c;
        }
    }
    return Describe(root);
}

}  // namespace xml_reference

#endif

// A tolerant XML parser, writer and file reader/writer around one root
// element held by value.
//
// Parse never fails: malformed text yields a tree as far as it could be
// built. Navigation operations take the element whose children are walked
// (the parent) and keep the position in that element's cursor.
//
// Thread-safety: none; one caller at a time per parser and tree.
#ifndef VEVORE_XML_PARSER_H
#define VEVORE_XML_PARSER_H

#include <string>

#include "vevore/export.h"
#include "vevore/xml_element.h"

class VEVORE_API CXmlParser {
public:
    enum ENCODING { ENCODING_AUTO = 0, ENCODING_ANSI = 1, ENCODING_UNICODE = 2 };

    int m_nDepth;               // nesting depth while generating; -1 otherwise
    std::string m_strSource;    // the last text given to Parse, CR/LF/tab made blanks
    CXmlElement m_Root;
    CXmlElement* m_pCurrent;    // element receiving parsed children; meaningful inside Parse only

    CXmlParser();
    // Shares the root's children with the source.
    CXmlParser(CXmlParser& source);
    CXmlParser& operator=(const CXmlParser& source);
    virtual ~CXmlParser();

    // Navigation and building. Each returns null for a null parent.
    CXmlElement* GetRootElement();   // never null; valid while the parser lives
    CXmlElement* GetFirstChild(CXmlElement* parent);
    CXmlElement* GetNextSibling(CXmlElement* parent);
    CXmlElement* FindElement(CXmlElement* parent, const char* name);
    CXmlElement* FindNextElement(CXmlElement* parent);
    // Appends a child; text is escaped, attribute text is taken as written.
    CXmlElement* AddElement(CXmlElement* parent, const char* name, const char* attributes,
                            const char* text);

    // Destroys every child of the root (for every holder of the list) and
    // empties the root.
    void DeleteContents();
    // Replaces the tree by the one read from text (null counts as empty).
    // Always 1.
    int Parse(const char* text);

    // Reads a file (ANSI, or UTF-16LE per the encoding and a FF FE mark) and
    // parses it. 0, with the tree unchanged, when the file cannot be read or
    // its text is empty.
    int Load(const char* fileName, ENCODING encoding);
    // Writes the tree to a file; ENCODING_UNICODE writes UTF-16LE with FF FE.
    // 1 when the whole text was written, 0 otherwise.
    int Save(const char* fileName, ENCODING encoding);

protected:
    // Classifies one tag: -1 skipped construct, 0 start, 1 end, 2 empty
    // element; content receives the tag without its delimiters.
    int ValidateTag(const std::string& tag, std::string& content);
    // The XML declaration and the text of the whole tree.
    std::string Generate(int unicode);
    // The text of one element and its subtree; 0 for a null or unnamed element.
    int CreateTag(CXmlElement* element, std::string& output);

private:
    // Parse of a text that the parser may take: it becomes m_strSource
    // without a copy, and text is left with the former source.
    int ParseOwnedText(std::string& text);
};

#endif

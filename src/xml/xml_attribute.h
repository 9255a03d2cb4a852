// Reading one attribute out of an element's raw attribute text, shared by
// CXmlElement::GetValue and the XML profile reader, which reads attributes
// straight from the document text without building elements.
#ifndef VEVORE_XML_XML_ATTRIBUTE_H
#define VEVORE_XML_XML_ATTRIBUTE_H

#include <cstddef>
#include <string>
#include <string_view>

namespace vevore::xml {

// The decoded value of the attribute `name` in attribute text as written
// ("name=\"a\" value=\"x &amp; y\""), or "" when it is missing: the value
// runs from the byte after "name=" (taken for the opening quote, whatever it
// is) to the next double quote or the end, and "&quot;", "&lt;", "&gt;" and
// "&amp;" are decoded. A non-empty name is matched only where an attribute
// name can begin: at the start or after white space, outside a quoted
// value. An empty name matches the first "=" and so yields the first value.
// The result replaces value's contents; its capacity is reused.
void ReadAttribute(std::string_view attributes, std::string_view name, std::string& value);

// Several lookups in one pass over the attribute text: positions[i] becomes
// where names[i] is found by the rule of ReadAttribute, or npos.
void FindAttributes(std::string_view attributes, const std::string_view* names, std::size_t count,
                    std::size_t* positions);

// The decoded value of an attribute whose name, of nameSize bytes, was found
// at position by FindAttributes; "" for npos. Replaces value's contents.
void ReadValueAt(std::string_view attributes, std::size_t position, std::size_t nameSize,
                 std::string& value);

// The same value as written, references not decoded: a range of attributes
// (empty for npos). It is empty exactly when the decoded value is, and when
// it holds no "&" it is the decoded value.
std::string_view RawValueAt(std::string_view attributes, std::size_t position, std::size_t nameSize);

// Names looked up together in many attribute texts, with what the lookup
// needs of the names alone worked out once. Holds views: the names' bytes
// must outlive the set.
class AttributeNameSet {
public:
    static constexpr std::size_t kMaxNames = 8;

    // count at most kMaxNames.
    AttributeNameSet(const std::string_view* names, std::size_t count);

    std::size_t size() const { return count_; }
    std::string_view operator[](std::size_t i) const { return names_[i]; }
    std::size_t nonEmptyCount() const { return nonEmpty_; }
    bool hasEmptyName() const { return nonEmpty_ != count_; }
    // The non-empty names are distinct and plain: no white space, '"' or '='.
    bool plain() const { return plain_; }
    const std::string_view* data() const { return names_; }

private:
    std::string_view names_[kMaxNames];
    std::size_t count_;
    std::size_t nonEmpty_;
    bool plain_;
};

// Several attributes at once, as written: values[i] becomes
// RawValueAt(attributes, position of names[i], names[i].size()), found in
// one pass that also finds the ends of the values.
void FindRawValues(std::string_view attributes, const AttributeNameSet& names, std::string_view* values);

// The same for any number of names.
void FindRawValues(std::string_view attributes, const std::string_view* names, std::size_t count,
                   std::string_view* values);

// Replaces value's contents by raw (from RawValueAt) with its references
// decoded.
void DecodeValue(std::string_view raw, std::string& value);

}  // namespace vevore::xml

#endif

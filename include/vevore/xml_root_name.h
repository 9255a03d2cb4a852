// The name of an XML file's first element, as the library's readers see it:
// for a host that must tell a profile file from another XML document before
// it takes a load's result for the file's content (Load takes any document
// for a profile, an empty one when the root is not the profile's).
//
// Failures are results (nothing), never exceptions; only an allocation
// failure propagates as std::bad_alloc. Thread-safety: as a load.
#ifndef VEVORE_XML_ROOT_NAME_H
#define VEVORE_XML_ROOT_NAME_H

#include <optional>
#include <string>
#include <string_view>

#include "vevore/export.h"
#include "vevore/xml_parser.h"

namespace vevore {

// Reads the file as CXmlParser::Load and CXmlProfile::Load read it and
// gives the name of the document's first element, in the ANSI code page;
// "" when the text holds none. Nothing when the file cannot be read (or is
// empty), and for a name holding a zero byte. The scan ends at that
// element: no element tree is built, whatever follows.
VEVORE_API std::optional<std::string> ReadXmlRootName(std::string_view fileName,
                                                      CXmlParser::ENCODING encoding);

}  // namespace vevore

#endif

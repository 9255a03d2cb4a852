// The escaping that Save gives each section name, key name and value; also
// the escaping of SpliceXmlValue (vevore/xml_value_splice.h), which writes a
// value into a profile file's bytes itself and must write exactly what a
// save would.
#ifndef VEVORE_FORMATS_XML_ESCAPE_H
#define VEVORE_FORMATS_XML_ESCAPE_H

#include <string>

namespace vevore {

// Appends text escaped for a double-quoted attribute value of a file saved
// in ANSI (unicode false) or UTF-16 (true), so that the reader gives back
// exactly text, in the code page selected now. False, leaving out partly
// written, for a text that cannot come back (a zero byte, a lone lead byte
// at the end, a trail "<" or ">" in ANSI; see profile_writer.cpp): Save
// fails on such a text.
bool AppendXmlEscaped(std::string& out, const std::string& text, bool unicode);

}  // namespace vevore

#endif

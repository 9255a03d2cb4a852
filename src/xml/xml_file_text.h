// Reading an XML file into the ANSI text that the reader scans, shared by
// CXmlParser::Load and the XML profile reader, so that both read every file
// alike.
#ifndef VEVORE_XML_XML_FILE_TEXT_H
#define VEVORE_XML_XML_FILE_TEXT_H

#include <string>

#include "vevore/xml_parser.h"

namespace vevore::xml {

// The text of a file in the ANSI code page: UTF-16LE converted when the
// encoding is ENCODING_UNICODE, or ENCODING_AUTO and the file starts with
// FF FE; the mark is skipped in every encoding; the text ends at the first
// zero byte (or zero code unit). False when the file cannot be opened, is
// empty, or its size or bytes cannot be read; true leaves the text in text,
// which may then still be empty.
bool ReadFileText(const char* fileName, CXmlParser::ENCODING encoding, std::string& text);

// ReadFileText, also telling whether the file goes on after a zero that ends
// its text: whether anything but zeros and white space follows the first
// zero byte (or, in UTF-16, zero code unit).
bool ReadFileText(const char* fileName, CXmlParser::ENCODING encoding, std::string& text,
                  bool& goesOnAfterZero);

// ReadFileText with BlankLineBreaksAndTabs done on the text, as the scan
// needs it: an ANSI file is blanked a piece at a time as it is read, while
// each piece is still in the cache.
bool ReadBlankedFileText(const char* fileName, CXmlParser::ENCODING encoding, std::string& text);

}  // namespace vevore::xml

#endif

// Setting an existing key of an XML profile file by changing its value's
// bytes in place, instead of loading the profile and saving it whole: every
// other byte of the file stays, and a large file costs a scan, not a save.
//
// Where the value stands is told by the library's own profile reader
// (LoadProfileText, formats/profile_skips.h), which also fills a profile
// exactly as Load would; the new value is escaped by Save's own escaping
// (formats/xml_escape.h). So a Load of the edited bytes reads what a Load of
// the file, SetKey and Save would leave, and for a file Save wrote, the
// edited bytes are those Save would write.
#ifndef VEVORE_TOOLS_XML_EDIT_H
#define VEVORE_TOOLS_XML_EDIT_H

#include <vevore/vevore.h>

#include <optional>
#include <string>

#include "ini_edit.h"

namespace vevore_tool {

// The change of bytes (an ANSI profile file's contents) that sets the value
// of the key section/key, found as FindSection and FindKey find it, to
// value. loaded must be a fresh profile: it receives the counters of what a
// load of bytes skips, which the caller checks (a load that skipped
// something must not be edited this way), and the sections, without keys.
//
// Nothing, for an edit that must go through a load and a save instead:
// bytes in UTF-16 (FF FE) or holding a zero byte; no such section or key,
// or one that is read-only; a value attribute not written between double
// quotes, or in a tag the reader had to copy; a value that Save's escaping
// refuses; a profile that Save would refuse to write (a name or value that
// cannot come back in the code page); or bytes after some place of which a
// load reads nothing (ValuePlace::stops_early), which the load and save
// then refuse. Names and values must otherwise
// be storable (WhyNotStorable): this only places them. A pure function of
// its arguments and the selected code page.
std::optional<IniSplice> SpliceXmlValue(CXmlProfile& loaded, const std::string& bytes,
                                        const std::string& section, const std::string& key,
                                        const std::string& value);

}  // namespace vevore_tool

#endif

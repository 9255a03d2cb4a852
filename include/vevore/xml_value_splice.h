// Setting an existing key of an XML profile file by changing its value's
// bytes in place, instead of loading the profile and saving it whole: every
// other byte of the file stays (comments, layout, attributes the library
// does not know), and a large file costs a scan, not a save.
//
// Where the value stands is told by the library's own profile reader, which
// also fills a profile exactly as Load would; the new value is escaped by
// Save's own escaping. So a Load of the edited bytes reads what a Load of
// the file, SetKey and Save would leave, and for a file Save wrote, the
// edited bytes are those Save would write.
//
// Thread-safety: as a load; the process-wide code page must not change
// meanwhile. Failures are results (nothing), never exceptions; only an
// allocation failure propagates as std::bad_alloc.
#ifndef VEVORE_XML_VALUE_SPLICE_H
#define VEVORE_XML_VALUE_SPLICE_H

#include <optional>
#include <string_view>

#include "vevore/byte_splice.h"
#include "vevore/export.h"
#include "vevore/xml_profile.h"

namespace vevore {

// The change of bytes (an ANSI profile file's contents) that sets the value
// of the key section/key, found as FindSection and FindKey find it, to
// value. loaded must be a fresh profile (its vocabulary and settings may be
// set): it receives the counters of what a load of bytes skips, which the
// caller checks (a load that skipped something must not be edited this
// way, since a rewrite would be refused or lose it), and the sections,
// without keys.
//
// Nothing, for an edit that must go through a load and a save instead:
// bytes in UTF-16 (FF FE) or holding a zero byte; no such section or key,
// or one that is read-only; a value attribute not written between double
// quotes, or in a tag the reader had to copy; a value that Save's escaping
// refuses; a profile that Save would refuse to write (a name or value that
// cannot come back in the code page); or bytes after some place of which a
// load reads nothing (ProfileSkip::kStopsEarly of profile_check.h), which a
// load and save would lose. Names and values must otherwise be storable
// (WhyNotStorable of storable_entry.h): this only places them.
VEVORE_API std::optional<ByteSplice> SpliceXmlValue(CXmlProfile& loaded, std::string_view bytes,
                                                    std::string_view section,
                                                    std::string_view key,
                                                    std::string_view value);

}  // namespace vevore

#endif

// Where a load of an XML profile finds one key's value: the reader's part of
// SpliceXmlValue (vevore/xml_value_splice.h), which changes the value in the
// file's bytes and keeps every other byte. The profile check
// (vevore/profile_check.h, ListProfileSkips) runs the same reader.
#ifndef VEVORE_FORMATS_PROFILE_SKIPS_H
#define VEVORE_FORMATS_PROFILE_SKIPS_H

#include <cstddef>
#include <string_view>

#include <vevore/vevore.h>

namespace vevore {

// Where a load finds one key's value.
struct ValuePlace {
    bool found = false;      // the key is there, as FindSection and FindKey find it
    bool read_only = false;  // found: its section or the key itself is read-only
    bool in_text = false;    // found: the value is a range of the text (its tag was not copied)
    std::size_t begin = 0;   // in_text: the value attribute's text as written
    std::size_t end = 0;     //   (references not decoded) is text[begin, end)
    bool savable = true;     // Save would write every other name and value read
    bool stops_early = false;  // a load stops reading early (ProfileSkip::kStopsEarly)
};

// Reads text as Load reads a file whose text that is (ANSI text as the file
// holds it: no byte order mark, nothing from its first zero byte on), with
// the profile's vocabulary and settings, into profile, which must hold
// nothing yet (freshly made); and finds the key section/key in what it
// reads. The profile's counters then tell what the load skipped, as after
// Load, and it holds the sections, but without their keys: a key only
// passes through, so that a large file costs a scan and no profile. What
// the counters miss, a load that stops reading early, the place tells.
ValuePlace FindValuePlace(CXmlProfile& profile, std::string_view text, std::string_view section,
                          std::string_view key);

}  // namespace vevore

#endif

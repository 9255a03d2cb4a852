// What a Load of an XML profile file skips, element by element, with the
// line where each stands: for tools that point a user at the line.
//
// The decisions are Load's own (the same reader runs, telling what it
// skips), so the list cannot disagree with a load.
#ifndef VEVORE_FORMATS_PROFILE_SKIPS_H
#define VEVORE_FORMATS_PROFILE_SKIPS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <vevore/vevore.h>

namespace vevore {

struct ProfileSkip {
    enum Kind {
        kRepeatedSection,   // a section named again (any case): the load stops there
        kKeyWithoutName,    // a key element whose name or value is empty or missing
        kRepeatedKey,       // a key named again in its section element: skipped
        kTruncated,         // the text ends inside an element or tag
        kStopsEarly,        // from here on a load reads no section or key, though the
                            // file holds more: see stop
    };
    enum Stop {
        kNoStop,
        kNamelessElement,   // an element without a name opens here (a ">" outside a tag
                            // opens one), and what follows stands inside it
        kUnclosedElement,   // element opens here and is not closed before what follows
        kZeroByte,          // a zero byte, which ends the text of a load
    };
    Kind kind;
    std::size_t line;     // 1-based, as an editor counts (CR LF, CR or LF end a line)
    std::string section;  // the section element's name, as written (decoded)
    std::string key;      // kRepeatedKey: the key's name
    Stop stop = kNoStop;  // kStopsEarly: why
    std::string element;  // kUnclosedElement: the element's name
};

// Reads the file as profile.Load(fileName, encoding) reads it, with the
// profile's vocabulary and settings, into a profile of its own (profile is
// not changed), and lists in file order what that load skips. Empty when
// the file cannot be read.
std::vector<ProfileSkip> ListProfileSkips(const CXmlProfile& profile, const char* fileName,
                                          CXmlProfile::ENCODING encoding);

// Where a load finds one key's value, for an editor that changes the value
// in the file's bytes and keeps every other byte.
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
ValuePlace FindValuePlace(CXmlProfile& profile, std::string_view text, const std::string& section,
                          const std::string& key);

}  // namespace vevore

#endif

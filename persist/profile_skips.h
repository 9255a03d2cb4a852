// What a Load of an XML profile file skips, element by element, with the
// line where each stands: for tools that point a user at the line.
//
// The decisions are Load's own (the same reader runs, telling what it
// skips), so the list cannot disagree with a load.
#ifndef VEVORE_PERSIST_PROFILE_SKIPS_H
#define VEVORE_PERSIST_PROFILE_SKIPS_H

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
    };
    Kind kind;
    std::size_t line;     // 1-based, as an editor counts (CR LF, CR or LF end a line)
    std::string section;  // the section element's name, as written (decoded)
    std::string key;      // kRepeatedKey: the key's name
};

// Reads the file as profile.Load(fileName, encoding) reads it, with the
// profile's vocabulary and settings, into a profile of its own (profile is
// not changed), and lists in file order what that load skips. Empty when
// the file cannot be read.
std::vector<ProfileSkip> ListProfileSkips(const CXmlProfile& profile, const char* fileName,
                                          CXmlProfile::ENCODING encoding);

// Where a load found a stored key's value: the value attribute's text as
// written (references not decoded), text[begin, end).
struct StoredValuePlace {
    const CXmlProfileKey* key;
    std::size_t begin;
    std::size_t end;
};

// Fills profile from text as Load fills it from a file whose text that is
// (ANSI text as the file holds it, without a byte order mark and up to its
// first zero byte): with the profile's vocabulary and settings, into a
// profile that holds nothing yet (freshly made), counting what it skips in
// the profile's counters as Load does. Returns, in file order, where the
// value of each key stored stands in text, so that an editor can change a
// value in the file's bytes and keep every other byte; a key read from a
// tag that the scan had to copy (one holding a stray "<") is not listed.
std::vector<StoredValuePlace> LoadProfileText(CXmlProfile& profile, std::string_view text);

}  // namespace vevore

#endif

// What a Load of an XML profile file skips, element by element, with the
// line where each stands: for tools that point a user at the line.
//
// The decisions are Load's own (the same reader runs, telling what it
// skips), so the list cannot disagree with a load.
#ifndef VEVORE_PERSIST_PROFILE_SKIPS_H
#define VEVORE_PERSIST_PROFILE_SKIPS_H

#include <cstddef>
#include <string>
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

}  // namespace vevore

#endif

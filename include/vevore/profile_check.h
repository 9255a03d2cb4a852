// What a load of a profile file skips, or reads otherwise than its text
// seems to say, with the line where each thing stands: for a host that
// points a user at the damaged place of a file, as `vevore check` does.
//
// The decisions are the loads' own (the same readers run, telling what they
// pass over), so a list cannot disagree with a load. Lines are counted as a
// text editor counts them: CR LF, a lone CR and a lone LF each end one, byte
// by byte.
//
// Failures are results (an empty list), never exceptions; only an
// allocation failure propagates as std::bad_alloc. Thread-safety: as a load;
// the process-wide code page must not change meanwhile.
#ifndef VEVORE_PROFILE_CHECK_H
#define VEVORE_PROFILE_CHECK_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vevore/export.h"
#include "vevore/xml_profile.h"

namespace vevore {

// --- XML profile files -------------------------------------------------------

struct ProfileSkip {
    enum Kind {
        kRepeatedSection,   // a section named again (any case): the load stops there
        kKeyWithoutName,    // a key element whose name or value is empty or missing
        kRepeatedKey,       // a key named again in its section element: skipped
        kTruncated,         // the text ends inside an element or tag
        kStopsEarly,        // from here on a load reads no section or key, though the
                            // file holds more (up to resumes, when not 0): see stop
    };
    enum Stop {
        kNoStop,
        kNamelessElement,   // an element without a name opens here (a ">" outside a tag
                            // opens one), and what follows stands inside it
        kUnclosedElement,   // element opens here and is not closed before what follows
        kZeroByte,          // a zero byte, which ends the text of a load
    };
    Kind kind;
    std::size_t line;     // 1-based
    std::string section;  // the section element's name, as written (decoded)
    std::string key;      // kRepeatedKey: the key's name
    Stop stop = kNoStop;  // kStopsEarly: why
    std::string element;  // kUnclosedElement: the element's name
    // kStopsEarly: the line where a load reads a section or key again (an
    // end tag too many brought it back), 0 when it reads none after line.
    std::size_t resumes = 0;
};

// Reads the file as profile.Load(fileName, encoding) reads it, with the
// profile's vocabulary and settings, into a profile of its own (profile is
// not changed), and lists in file order what that load skips. Empty when
// the file cannot be read, and for a name holding a zero byte.
VEVORE_API std::vector<ProfileSkip> ListProfileSkips(const CXmlProfile& profile,
                                                     std::string_view fileName,
                                                     CXmlProfile::ENCODING encoding);

// --- INI text ------------------------------------------------------------------

enum class IniSurprise {
    kBeforeFirstSection,  // an entry before the first header: a load ignores it
    kUnderEmptySection,   // an entry under "[]": a load ignores it
    kHidden,              // a key set again later in its section: this value is lost
    kHashKey,             // "#..." holding "=": a key, not a comment
    kNoHeaderBracket,     // "[..." without "]": no header, passed over
    kNoEquals,            // any other line without "=" (not "#..."): passed over
};

struct IniFinding {
    IniSurprise what;
    std::size_t line;        // 1-based
    std::string key;         // the entry's key (code page text), when it has one
    std::string section;     // kHidden, kHashKey: its section as the file spells it
    std::size_t later_line;  // kHidden: the line whose value a load keeps
};

// What a load of INI text (a whole file's bytes, read as LoadIni and
// LoadInitMem read them, a mark included) ignores or reads otherwise than a
// reader of the file would guess, in line order. Lines starting with "#"
// without "=" are not reported: a load passes over them, as a reader would
// expect of a comment.
VEVORE_API std::vector<IniFinding> FindIniSurprises(std::string_view bytes);

// The lines of INI text that hold an entry ("=", not a header, not a
// comment), kept by a load or not: the most keys a load of it can keep. A
// load keeps fewer exactly when it drops some: before the first section,
// under an empty section name, or the earlier lines of a repeated key.
VEVORE_API std::size_t CountIniEntryLines(std::string_view bytes);

}  // namespace vevore

#endif

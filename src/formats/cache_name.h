// The name LoadInitMem gives its text: a time-stamped .ini name in the
// process-wide cache folder.
#ifndef VEVORE_FORMATS_CACHE_NAME_H
#define VEVORE_FORMATS_CACHE_NAME_H

#include <string>

#include "platform/platform.h"

namespace vevore {

// folder + the platform's separator + "YYYYMMDDhhmmssmmm.ini": four digits
// of year, two each of month, day, hour, minute and second, three of
// milliseconds. A folder set by VevOre_SetCachePath already ends in the
// separator, so the name then holds it twice. Any folder length works.
std::string CacheFileName(const std::string& folder, const platform::LocalTime& time);

}  // namespace vevore

#endif

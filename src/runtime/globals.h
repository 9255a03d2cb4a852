// Process-wide state of the module. Constructed before the first exported
// call can be made, destroyed at unload. Not locked: one caller at a time.
#ifndef VEVORE_RUNTIME_GLOBALS_H
#define VEVORE_RUNTIME_GLOBALS_H

#include <string>

namespace vevore {

// The cache folder set by VevOre_SetCachePath; empty until then. Once set
// it always ends in the platform's folder separator.
extern std::string g_strCachePath;

}  // namespace vevore

#endif

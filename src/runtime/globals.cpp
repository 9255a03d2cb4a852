#include "runtime/globals.h"

namespace vevore {

std::string g_strCachePath;

}  // namespace vevore

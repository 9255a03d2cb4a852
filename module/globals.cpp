#include "module/globals.h"

namespace vevore {

std::string g_strCachePath;

}  // namespace vevore

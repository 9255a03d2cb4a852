// LoadInitMem: INI text held by the host, read in memory.
//
// The text is parsed where it lies, by the same reader as LoadIni; no
// temporary file is written, so no other process can see, swap or collide
// with it, and the load does not depend on the cache folder being there or
// writable. m_strFileName still receives the time-stamped cache name, which
// a later Save(ENCODING) or Close writes to.
#include <cstdio>

#include "runtime/globals.h"
#include "runtime/record_pool.h"
#include "formats/cache_name.h"
#include "formats/ini_store.h"
#include "vevore/xml_profile.h"

namespace vevore {

std::string CacheFileName(const std::string& folder, const platform::LocalTime& time) {
    // Each field is printed with its width as a minimum, as a C format would;
    // the buffer holds any int, so nothing is cut.
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%c%04d%02d%02d%02d%02d%02d%03d.ini",
                  platform::PathSeparator(), time.year, time.month, time.day, time.hour,
                  time.minute, time.second, time.milliseconds);
    return folder + stamp;
}

}  // namespace vevore

int CXmlProfile::LoadInitMem(std::string text) {
    const vevore::record_pool::HeapScope heapScope;
    m_strFileName.clear();
    DeleteContents();
    const vevore::platform::LocalTime now = vevore::platform::GetLocalTime();
    m_nDupKeys = 0;
    m_nBadKeys = 0;
    m_bDupSection = 0;
    m_nEncoding = ENCODING_AUTO;
    m_strFileName = vevore::CacheFileName(vevore::g_strCachePath, now);
    m_bFileOpen = 1;
    if (text.empty()) return 0;
    vevore::StoreIniText(*this, text);
    return 1;
}

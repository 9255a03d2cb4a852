// Storing INI text into a profile, as LoadIni and LoadInitMem both do.
#ifndef VEVORE_PERSIST_INI_STORE_H
#define VEVORE_PERSIST_INI_STORE_H

#include <string_view>

#include <vevore/vevore.h>

namespace vevore {

// Reads the INI text (ReadIni) and stores every entry holding "=" as
// SetKey(section, key, value, 0) by names would, in text order: a repeated
// key replaces the value (cut to m_nMaxValueLen), names differing only in
// case meet in one section or key that keeps the name as first met, and an
// empty key name appends a key every time. Linear in the text's size.
void StoreIniText(CXmlProfile& profile, std::string_view bytes);

}  // namespace vevore

#endif

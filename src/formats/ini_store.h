// Storing INI text into a profile, as LoadIni and LoadInitMem both do.
#ifndef VEVORE_FORMATS_INI_STORE_H
#define VEVORE_FORMATS_INI_STORE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <vevore/vevore.h>

#include "platform/platform.h"

namespace vevore {

// Reads the INI text (ReadIni) and stores every entry holding "=" as
// SetKey(section, key, value, 0) by names would, in text order: a repeated
// key replaces the value (cut to m_nMaxValueLen), names differing only in
// case meet in one section or key that keeps the name as first met, and an
// empty key name appends a key every time. Linear in the text's size.
void StoreIniText(CXmlProfile& profile, std::string_view bytes);

// The first size of the buffer through which StoreIniFile reads a file.
constexpr std::size_t kIniPieceBytes = std::size_t{64} * 1024;

// Reads a file to its end and stores it as StoreIniText stores the file's
// bytes. file comes from platform::OpenExisting, which gave its size.
// Where the reader allows (IniPieceReader::CanRead), the file goes through
// a buffer of pieceBytes rather than being held whole: each piece is cut
// where a section likely starts, or after its last line in a section longer
// than the buffer (a line longer than the buffer grows it). *bytesRead
// receives the number of bytes read. False when a read fails: the profile
// then holds what the pieces before it gave.
bool StoreIniFile(CXmlProfile& profile, platform::FileHandle file, std::uint64_t size,
                  std::size_t* bytesRead, std::size_t pieceBytes = kIniPieceBytes);

}  // namespace vevore

#endif

// The XML value splice (vevore/xml_value_splice.h): the reader finds the
// value (FindValuePlace), Save's escaping writes the new one.
#include "vevore/xml_value_splice.h"

#include <cstring>
#include <string>

#include "formats/profile_skips.h"
#include "formats/xml_escape.h"

namespace vevore {
namespace {

// Text that Load reads byte for byte: no UTF-16 mark to convert from and no
// zero byte to end the text early, so places in it are places in the file.
bool IsAnsiFileText(std::string_view bytes) {
    if (bytes.empty()) return false;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return false;
    return std::memchr(bytes.data(), '\0', bytes.size()) == nullptr;
}

}  // namespace

std::optional<ByteSplice> SpliceXmlValue(CXmlProfile& loaded, std::string_view bytes,
                                         std::string_view section, std::string_view key,
                                         std::string_view value) {
    if (!IsAnsiFileText(bytes)) return std::nullopt;
    const ValuePlace place = FindValuePlace(loaded, bytes, section, key);
    if (!place.found || place.read_only || !place.in_text || !place.savable || place.stops_early) {
        return std::nullopt;
    }
    // Between double quotes the escaped value, which holds none, ends where
    // the old one did and leaves every other attribute where it was.
    if (place.begin == 0 || bytes[place.begin - 1] != '"' || place.end >= bytes.size() ||
        bytes[place.end] != '"') {
        return std::nullopt;
    }
    ByteSplice splice{place.begin, place.end, std::string()};
    if (!AppendXmlEscaped(splice.text, std::string(value), false)) return std::nullopt;
    return splice;
}

}  // namespace vevore

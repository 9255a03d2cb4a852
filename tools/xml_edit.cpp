#include "xml_edit.h"

#include <cstring>

#include "formats/profile_skips.h"
#include "formats/xml_escape.h"

namespace vevore_tool {
namespace {

// Text that Load reads byte for byte: no UTF-16 mark to convert from and no
// zero byte to end the text early, so places in it are places in the file.
bool IsAnsiFileText(const std::string& bytes) {
    if (bytes.empty()) return false;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return false;
    return std::memchr(bytes.data(), '\0', bytes.size()) == nullptr;
}

}  // namespace

std::optional<IniSplice> SpliceXmlValue(CXmlProfile& loaded, const std::string& bytes,
                                        const std::string& section, const std::string& key,
                                        const std::string& value) {
    if (!IsAnsiFileText(bytes)) return std::nullopt;
    const vevore::ValuePlace place = vevore::FindValuePlace(loaded, bytes, section, key);
    if (!place.found || place.read_only || !place.in_text || !place.savable || place.stops_early) {
        return std::nullopt;
    }
    // Between double quotes the escaped value, which holds none, ends where
    // the old one did and leaves every other attribute where it was.
    if (place.begin == 0 || bytes[place.begin - 1] != '"' || place.end >= bytes.size() ||
        bytes[place.end] != '"') {
        return std::nullopt;
    }
    IniSplice splice{place.begin, place.end, std::string()};
    if (!vevore::AppendXmlEscaped(splice.text, value, false)) return std::nullopt;
    return splice;
}

}  // namespace vevore_tool

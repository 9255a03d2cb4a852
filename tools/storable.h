// Whether a section name, key name and value come back unchanged from a
// file of a given form, so that `vevore set` refuses what a save would drop
// or a later load would read differently (or as more than one entry): the
// library's answer (vevore/storable_entry.h) in the tool's words.
#ifndef VEVORE_TOOLS_STORABLE_H
#define VEVORE_TOOLS_STORABLE_H

#include <optional>
#include <string>

#include "file_format.h"

namespace vevore_tool {

// The reason the entry cannot be stored as given, or nothing when it can
// (vevore::WhyNotStorable). codepage is the code page the library runs in
// (the tool selects it at start), named in the messages.
std::optional<std::string> WhyNotStorable(FileFormat format, unsigned codepage,
                                          const std::string& section, const std::string& key,
                                          const std::string& value);

}  // namespace vevore_tool

#endif

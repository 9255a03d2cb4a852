// The profile as JSON, for `vevore list --format json`: the one output form
// that the library does not write itself.
#ifndef VEVORE_TOOLS_JSON_OUTPUT_H
#define VEVORE_TOOLS_JSON_OUTPUT_H

#include <vevore/vevore.h>

#include <string>

namespace vevore_tool {

// Sections and keys in file order, as arrays so that order and repeated
// names survive:
//   {"sections": [{"name": "Main", "readonly": false, "keys": [
//     {"name": "Width", "value": "800", "readonly": false, "xsflag": 0, "sjflag": 0}]}]}
// Strings are converted from the given code page to UTF-8, each byte that
// starts no character of it becoming U+FFFD, so the output is valid UTF-8
// whatever the file holds. With only, that section alone is listed.
std::string ProfileToJson(CXmlProfile& profile, unsigned codepage,
                          const CXmlProfileSection* only = nullptr);

}  // namespace vevore_tool

#endif

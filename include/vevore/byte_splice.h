// A change of a file's bytes, as the library's editors give it (ini_edit.h,
// xml_value_splice.h): the bytes [begin, end) become text. An editor gives
// its changes in file order, none overlapping, so that a writer can copy
// the unchanged runs straight from the bytes it read (ReplaceFileContent, in
// file_replace.h, takes them as pieces).
#ifndef VEVORE_BYTE_SPLICE_H
#define VEVORE_BYTE_SPLICE_H

#include <cstddef>
#include <string>

namespace vevore {

struct ByteSplice {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string text;
};

}  // namespace vevore

#endif

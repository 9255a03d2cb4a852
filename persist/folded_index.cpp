#include "persist/folded_index.h"

#include <functional>
#include <string>

namespace vevore {

std::uint64_t FoldedHash(std::string_view name) {
    // Most names are short ASCII, which every code page folds to ASCII
    // lowercase: hashed from a stack copy, without building FoldCase's string.
    char lowered[64];
    if (name.size() <= sizeof lowered) {
        bool ascii = true;
        for (std::size_t i = 0; i < name.size() && ascii; ++i) {
            const char c = name[i];
            ascii = static_cast<unsigned char>(c) < 0x80;
            lowered[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        if (ascii) return std::hash<std::string_view>()(std::string_view(lowered, name.size()));
    }
    return std::hash<std::string_view>()(FoldCase(name));
}

}  // namespace vevore

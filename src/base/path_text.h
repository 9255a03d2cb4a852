// A file name given as a view, as the platform's file functions take it.
#ifndef VEVORE_BASE_PATH_TEXT_H
#define VEVORE_BASE_PATH_TEXT_H

#include <optional>
#include <string>
#include <string_view>

namespace vevore {

// The name as a zero-terminated string; nothing for a name that holds a
// zero byte, whose terminated form would name another file.
inline std::optional<std::string> PathText(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    return std::string(name);
}

}  // namespace vevore

#endif

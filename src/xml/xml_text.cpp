#include "xml/xml_text.h"

#include "base/codepage.h"

namespace vevore::xml {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::size_t found = FindSubstring(text, from, 0);
    if (found == std::string::npos) return;
    // Built into a second string so that many replacements stay linear.
    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    while (found != std::string::npos) {
        result.append(text, copied, found - copied);
        result.append(to);
        copied = found + from.size();
        found = FindSubstring(text, from, copied);
    }
    result.append(text, copied, std::string::npos);
    text.swap(result);
}

}  // namespace vevore::xml

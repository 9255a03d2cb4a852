// Text between the terminal and a profile: names and values typed on the
// command line are in the locale's character set and are converted to the
// profile's code page (--codepage) before they meet the file; values printed
// go the other way. The C (POSIX) locale's ASCII is taken for UTF-8, as most
// current tools do, so that a session without LANG behaves like a UTF-8 one.
#ifndef VEVORE_TOOLS_TERMINAL_TEXT_H
#define VEVORE_TOOLS_TERMINAL_TEXT_H

#include <iconv.h>

#include <optional>
#include <string>

namespace vevore_tool {

// The iconv name of a code page the library supports ("UTF-8" for 65001).
const char* IconvNameOf(unsigned codepage);

// The character set of the locale from the environment (LC_ALL, LC_CTYPE,
// LANG), as iconv names it; "UTF-8" for the C locale.
std::string TerminalCharset();

// Converts text from one character set to another with one iconv descriptor.
class TextConverter {
public:
    TextConverter(const std::string& from, const std::string& to);
    ~TextConverter();
    TextConverter(const TextConverter&) = delete;
    TextConverter& operator=(const TextConverter&) = delete;

    // The text converted, or nothing when a byte sequence is no character of
    // the source or has no counterpart in the target.
    std::optional<std::string> Exact(const std::string& text);

    // The text converted, each byte that starts no convertible character
    // replaced by U+FFFD (or "?" where the target has no U+FFFD); the
    // output is always valid text of the target.
    std::string Replacing(const std::string& text);

private:
    // Converts from in on; false with errno set (EILSEQ, EINVAL) when it
    // stopped at a sequence it could not convert.
    bool Run(const char*& in, std::size_t& in_left, std::string& out);

    iconv_t cd_;
    std::string replacement_;
};

// Code page text (names, values) to the terminal's character set, for
// printing, with U+FFFD for what cannot be shown.
std::string ToTerminal(const std::string& text, unsigned codepage);

}  // namespace vevore_tool

#endif

/*
 * Converts text with iconv between a profile's code page and the character set of the user's
 * locale. Exact and Replacing share the loop in Run, which moves the caller's position forward and
 * stops at the first sequence it cannot convert. Exact then gives up, while Replacing puts in a
 * mark, skips a byte and calls Run again. A converter keeps iconv state between calls, so both
 * reset it before they start.
 */
#include "terminal_text.h"

#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>

namespace vevore_tool {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

bool IsAsciiName(const char* name) {
    return std::strcmp(name, "ANSI_X3.4-1968") == 0 || std::strcmp(name, "ASCII") == 0 ||
           std::strcmp(name, "US-ASCII") == 0;
}

}  // namespace

const char* IconvNameOf(unsigned codepage) {
    switch (codepage) {
        case 932:
            return "CP932";
        case 936:
            return "CP936";
        case 949:
            return "CP949";
        case 950:
            return "CP950";
        case 1252:
            return "CP1252";
        // 65001 lands here, and so does a number the library does not support; callers check the
        // code page first.
        default:
            return "UTF-8";
    }
}

std::string TerminalCharset() {
    // Worked out once, on the first call, because setlocale changes the whole process.
    static const std::string charset = [] {
        std::setlocale(LC_ALL, "");
        const char* name = nl_langinfo(CODESET);
        std::string found = name == nullptr || *name == '\0' || IsAsciiName(name) ? "UTF-8" : name;
        // Only the character classes were wanted; messages and numbers stay in C.
        std::setlocale(LC_ALL, "C");
        return found;
    }();
    return charset;
}

TextConverter::TextConverter(const std::string& from, const std::string& to)
    : cd_(iconv_open(to.c_str(), from.c_str())), replacement_("?") {
    // Finds the target's own bytes for U+FFFD: three in UTF-8, whereas CP1252 has none, the
    // conversion fails and "?" stays.
    iconv_t probe = iconv_open(to.c_str(), "UTF-8");
    if (probe == kNoConverter) return;
    char mark[] = "\xEF\xBF\xBD";
    char* in = mark;
    std::size_t in_left = 3;
    char out[8];
    char* outp = out;
    std::size_t out_left = sizeof out;
    if (iconv(probe, &in, &in_left, &outp, &out_left) != static_cast<std::size_t>(-1)) {
        replacement_.assign(out, static_cast<std::size_t>(outp - out));
    }
    iconv_close(probe);
}

TextConverter::~TextConverter() {
    if (cd_ != kNoConverter) iconv_close(cd_);
}

bool TextConverter::Run(const char*& in, std::size_t& in_left, std::string& out) {
    while (in_left > 0) {
        char buffer[1024];
        char* outp = buffer;
        std::size_t out_left = sizeof buffer;
        char* inp = const_cast<char*>(in);
        std::size_t result = iconv(cd_, &inp, &in_left, &outp, &out_left);
        in = inp;
        out.append(buffer, static_cast<std::size_t>(outp - buffer));
        // E2BIG just means the buffer is full: its bytes are already in out, and the next round
        // goes on from the new position.
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
    }
    // Flush a shift state (none of the supported sets has one, but the
    // terminal's might).
    char buffer[64];
    char* outp = buffer;
    std::size_t out_left = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &outp, &out_left);
    out.append(buffer, static_cast<std::size_t>(outp - buffer));
    return true;
}

std::optional<std::string> TextConverter::Exact(const std::string& text) {
    if (cd_ == kNoConverter) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    const char* in = text.data();
    std::size_t in_left = text.size();
    // What was converted before the failure is dropped, so a caller never sees half a text.
    if (!Run(in, in_left, out)) return std::nullopt;
    return out;
}

std::string TextConverter::Replacing(const std::string& text) {
    if (cd_ == kNoConverter) return text;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    const char* in = text.data();
    std::size_t in_left = text.size();
    // With UTF-8 on both sides, "a", 0xFF, "b" gives "a", the mark, "b". A failed Run leaves at
    // least one byte, so the step below stays in range and the loop ends.
    while (!Run(in, in_left, out)) {
        // An invalid or cut-off sequence: replace one byte and go on.
        out += replacement_;
        ++in;
        --in_left;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::string ToTerminal(const std::string& text, unsigned codepage) {
    TextConverter converter(IconvNameOf(codepage), TerminalCharset());
    return converter.Replacing(text);
}

}  // namespace vevore_tool

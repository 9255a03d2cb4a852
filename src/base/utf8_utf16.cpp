// Both conversions size their output for the worst case first and cut it to
// length at the end: one unit per byte at most one way, three bytes per unit
// the other way (a pair makes four bytes of two units).
#include "base/utf8_utf16.h"

#include <cstddef>

#include "base/utf16_units.h"
#include "base/utf8.h"

namespace vevore {

std::u16string Utf8ToUtf16(std::string_view text, char16_t invalid) {
    std::u16string out(text.size(), u'\0');
    char16_t* o = &out[0];
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        if (p[i] < 0x80) {
            *o++ = p[i++];
            continue;
        }
        const std::size_t length = Utf8SequenceLength(p + i, text.size() - i);
        if (length == 0) {
            *o++ = invalid;
            ++i;
            continue;
        }
        o = PutUtf16(DecodeUtf8Sequence(p + i, length), o);
        i += length;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text, std::uint32_t lone) {
    std::string out(text.size() * 3, '\0');
    char* o = &out[0];
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = text[i];
        if (code < 0x80) {
            *o++ = static_cast<char>(code);
            continue;
        }
        if (StartsSurrogatePair(text, i)) {
            code = CombineSurrogates(code, text[i + 1]);
            ++i;
        } else if (IsSurrogate(code)) {
            code = lone;
        }
        o = EncodeUtf8(code, o);
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

}  // namespace vevore

// The code page routines and the UTF-16 conversions on arbitrary bytes, each
// checked against a slow model built only from CharLength: the boundaries
// found by stepping from the start. Nothing may crash or read past the text
// (the sanitizers watch), and:
// - FoldCase(a) == FoldCase(b) exactly when EqualsNoCase(a, b);
// - FindChar and FindSubstring find what a boundary-by-boundary scan finds;
// - CopyCounted copies up to the last boundary within its count.
//
// Input: a code page byte, a parameter byte (the searched character, the
// split point of the two compared strings, the copy count), then the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/codepage.h"
#include "platform/platform.h"

namespace {

constexpr unsigned int kCodePages[] = {65001, 936, 932, 949, 950, 1252};
constexpr std::size_t npos = std::string_view::npos;

void Check(bool condition) {
    if (!condition) std::abort();
}

// Every character boundary of text, its end included.
std::vector<std::size_t> Boundaries(std::string_view text) {
    std::vector<std::size_t> bounds;
    for (std::size_t i = 0; i < text.size(); i += vevore::CharLength(text, i)) bounds.push_back(i);
    bounds.push_back(text.size());
    return bounds;
}

std::size_t ModelFindChar(std::string_view text, const std::vector<std::size_t>& bounds, char c) {
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        if (bounds[i + 1] - bounds[i] == 1 && text[bounds[i]] == c) return bounds[i];
    }
    return npos;
}

std::size_t ModelFindSubstring(std::string_view text, const std::vector<std::size_t>& bounds,
                               std::string_view needle) {
    for (std::size_t at : bounds) {
        if (text.substr(at, needle.size()) == needle && at + needle.size() <= text.size()) return at;
    }
    return npos;
}

void CheckComparison(std::string_view a, std::string_view b) {
    Check(vevore::EqualsNoCase(a, b) == (vevore::FoldCase(a) == vevore::FoldCase(b)));
    Check(vevore::EqualsNoCase(a, b) == vevore::EqualsNoCase(b, a));
    Check(vevore::EqualsNoCase(a, vevore::FoldCase(a)));
}

void CheckCopy(std::string_view text, const std::vector<std::size_t>& bounds, std::size_t count) {
    std::vector<char> dest(count + 1);
    const std::size_t copied = vevore::CopyCounted(dest.data(), text, count);
    std::size_t expected = 0;
    for (std::size_t at : bounds) {
        if (at <= count) expected = at;
    }
    Check(copied == expected);
    Check(std::string_view(dest.data(), copied) == text.substr(0, copied));
    Check(dest[copied] == '\0');
}

void CheckConversions(std::string_view text) {
    const std::u16string utf16 = vevore::platform::AnsiToUtf16(text);
    Check(utf16.size() <= text.size());
    std::u16string units;  // the same bytes read as UTF-16LE, surrogates and all
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i]) |
                                              static_cast<unsigned char>(text[i + 1]) << 8));
    }
    vevore::platform::Utf16ToAnsi(units);
    vevore::platform::Utf16ToAnsi(utf16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    vevore::SelectCodePage(kCodePages[data[0] % 6]);
    const std::uint8_t parameter = data[1];
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::vector<std::size_t> bounds = Boundaries(text);

    const std::size_t split = parameter % (text.size() + 1);
    CheckComparison(text.substr(0, split), text.substr(split));
    Check(vevore::FindChar(text, static_cast<char>(parameter)) ==
          ModelFindChar(text, bounds, static_cast<char>(parameter)));
    const std::string_view needle = text.substr(split, 3);
    Check(vevore::FindSubstring(text, needle) == ModelFindSubstring(text, bounds, needle));
    CheckCopy(text, bounds, parameter % (text.size() + 2));
    CheckConversions(text);
    return 0;
}

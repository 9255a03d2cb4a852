// Conversion between the ANSI code page and UTF-16.
//
// UTF-8 has a converter of its own here (the common case, and several times
// faster than a general converter); the other code pages go through iconv,
// with one pair of descriptors per code page kept for the life of the
// process. Nothing fails: whatever cannot be converted becomes "?".
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "module/codepage.h"
#include "module/platform/platform.h"

namespace vevore::platform {
namespace {

constexpr char16_t kReplacement16 = u'?';
constexpr char kReplacement = '?';

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// --- UTF-8 ------------------------------------------------------------------

// Output is sized for the worst case first and cut to length at the end:
// one unit per byte at most this way, three bytes per unit the other way.
std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out(text.size(), u'\0');
    char16_t* o = &out[0];
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        if (p[i] < 0x80) {
            *o++ = p[i++];
            continue;
        }
        // The code page's own stepping decides what is a valid sequence: a
        // non-ASCII byte that stands alone is not a character.
        const std::size_t length = CharLength(text, i);
        std::uint32_t cp = 0;
        switch (length) {
            case 2: cp = (p[i] & 0x1Fu) << 6 | (p[i + 1] & 0x3Fu); break;
            case 3: cp = (p[i] & 0x0Fu) << 12 | (p[i + 1] & 0x3Fu) << 6 | (p[i + 2] & 0x3Fu); break;
            case 4:
                cp = (p[i] & 0x07u) << 18 | (p[i + 1] & 0x3Fu) << 12 | (p[i + 2] & 0x3Fu) << 6 |
                     (p[i + 3] & 0x3Fu);
                break;
            default: break;
        }
        i += length;
        if (cp == 0) {
            *o++ = kReplacement16;
        } else if (cp < 0x10000) {
            *o++ = static_cast<char16_t>(cp);
        } else {
            cp -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out(text.size() * 3, '\0');
    char* o = &out[0];
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        if (cp < 0x80) {
            *o++ = static_cast<char>(cp);
            continue;
        }
        if (IsHighSurrogate(cp) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00u);
        } else if (IsHighSurrogate(cp) || IsLowSurrogate(cp)) {
            *o++ = kReplacement;
            continue;
        }
        if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | cp >> 6);
        } else if (cp < 0x10000) {
            *o++ = static_cast<char>(0xE0 | cp >> 12);
            *o++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        } else {  // two units became four bytes: within the six allowed
            *o++ = static_cast<char>(0xF0 | cp >> 18);
            *o++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        }
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

// --- iconv ------------------------------------------------------------------

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

const char* IconvName(unsigned int codepage) {
    switch (codepage) {
        case 932: return "CP932";
        case 936: return "CP936";
        case 949: return "CP949";
        case 950: return "CP950";
        case 1252: return "CP1252";
        default: return nullptr;
    }
}

// The descriptors of each code page, opened on first use. iconv descriptors
// carry state, so one conversion at a time uses them.
class Converters {
public:
    ~Converters() {
        for (Pair& pair : pairs_) {
            if (pair.toUtf16 != kNoConverter) iconv_close(pair.toUtf16);
            if (pair.fromUtf16 != kNoConverter) iconv_close(pair.fromUtf16);
        }
    }

    std::mutex& Lock() { return mutex_; }

    // Call with Lock() held. kNoConverter when iconv lacks the code page.
    iconv_t ToUtf16(unsigned int codepage) { return Get(codepage).toUtf16; }
    iconv_t FromUtf16(unsigned int codepage) { return Get(codepage).fromUtf16; }

private:
    struct Pair {
        unsigned int codepage = 0;
        bool opened = false;
        iconv_t toUtf16 = kNoConverter;
        iconv_t fromUtf16 = kNoConverter;
    };

    Pair& Get(unsigned int codepage) {
        for (Pair& pair : pairs_) {
            if (pair.opened && pair.codepage == codepage) return pair;
        }
        for (Pair& pair : pairs_) {
            if (pair.opened) continue;
            pair.codepage = codepage;
            pair.opened = true;
            if (const char* name = IconvName(codepage)) {
                pair.toUtf16 = iconv_open("UTF-16LE", name);
                pair.fromUtf16 = iconv_open(name, "UTF-16LE");
            }
            return pair;
        }
        return unknown_;
    }

    std::mutex mutex_;
    Pair pairs_[8];  // more than the supported code pages
    Pair unknown_;
};

Converters& TheConverters() {
    static Converters converters;
    return converters;
}

// Runs iconv over the whole input. At every sequence it cannot convert it
// emits `replacement` and resumes `skip(offset)` bytes further on.
template <class Skip, class Emit>
void RunIconv(iconv_t cd, const char* data, std::size_t size, Skip skip, Emit emit,
              const char* replacement, std::size_t replacementSize) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char chunk[4096];
    char* in = const_cast<char*>(data);  // iconv does not write its input
    std::size_t inLeft = size;
    while (inLeft > 0) {
        char* out = chunk;
        std::size_t outLeft = sizeof chunk;
        const std::size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
        emit(chunk, sizeof chunk - outLeft);
        if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        // EILSEQ (invalid or unmappable) or EINVAL (cut off at the end).
        emit(replacement, replacementSize);
        const std::size_t step = std::min(skip(static_cast<std::size_t>(in - data)), inLeft);
        in += step;
        inLeft -= step;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
}

std::u16string IconvToUtf16(iconv_t cd, std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::string pending;  // an odd byte left at a chunk's end
    auto emit = [&](const char* bytes, std::size_t count) {
        pending.append(bytes, count);
        std::size_t i = 0;
        for (; i + 1 < pending.size(); i += 2) {
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(pending[i]) |
                                                static_cast<unsigned char>(pending[i + 1]) << 8));
        }
        pending.erase(0, i);
    };
    // An invalid byte becomes one "?" and the byte after it gets its own
    // chance, so a stray lead byte cannot swallow a quote or a line end.
    auto skip = [](std::size_t) { return std::size_t{1}; };
    static const char kQuestion16[2] = {'?', '\0'};
    RunIconv(cd, text.data(), text.size(), skip, emit, kQuestion16, 2);
    return out;
}

std::string IconvFromUtf16(iconv_t cd, std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    std::string out;
    out.reserve(text.size());
    auto emit = [&](const char* data, std::size_t count) { out.append(data, count); };
    // A character the code page lacks is one "?", whether one unit or a
    // surrogate pair; a lone surrogate is one "?" too.
    auto skip = [&](std::size_t offset) {
        const std::size_t unit = offset / 2;
        const bool pair = unit + 1 < text.size() && IsHighSurrogate(text[unit]) &&
                          IsLowSurrogate(text[unit + 1]);
        return std::size_t{pair ? 4u : 2u};
    };
    RunIconv(cd, bytes.data(), bytes.size(), skip, emit, &kReplacement, 1);
    return out;
}

// Without a converter only ASCII survives.
std::u16string AsciiOnlyToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : kReplacement16);
    return out;
}

std::string AsciiOnlyFromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] < 0x80) {
            out.push_back(static_cast<char>(text[i]));
            continue;
        }
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
        out.push_back(kReplacement);
    }
    return out;
}

}  // namespace

std::u16string AnsiToUtf16(std::string_view text) {
    const unsigned int codepage = CurrentCodePage();
    if (codepage == 65001) return Utf8ToUtf16(text);
    Converters& converters = TheConverters();
    std::lock_guard<std::mutex> hold(converters.Lock());
    const iconv_t cd = converters.ToUtf16(codepage);
    return cd == kNoConverter ? AsciiOnlyToUtf16(text) : IconvToUtf16(cd, text);
}

std::string Utf16ToAnsi(std::u16string_view text) {
    const unsigned int codepage = CurrentCodePage();
    if (codepage == 65001) return Utf16ToUtf8(text);
    Converters& converters = TheConverters();
    std::lock_guard<std::mutex> hold(converters.Lock());
    const iconv_t cd = converters.FromUtf16(codepage);
    return cd == kNoConverter ? AsciiOnlyFromUtf16(text) : IconvFromUtf16(cd, text);
}

}  // namespace vevore::platform

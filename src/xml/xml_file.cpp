// CXmlParser::Load and Save: whole XML files in the ANSI code page or in
// UTF-16 little-endian with the byte order mark FF FE.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/utf16_units.h"
#include "platform/platform.h"
#include "vevore/xml_parser.h"
#include "xml/xml_file_text.h"
#include "xml/xml_scan.h"

namespace platform = vevore::platform;

namespace {

bool StartsWithByteOrderMark(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xFE;
}

// What is done to each piece of the file as soon as it is read.
enum class PieceWork { kNone, kBlankUnlessUtf16 };

// Whether bytes read with this encoding are converted from UTF-16LE: asked
// of the first bytes, which hold the mark when there is one.
bool IsUtf16(std::string_view bytes, CXmlParser::ENCODING encoding) {
    return encoding == CXmlParser::ENCODING_UNICODE ||
           (encoding != CXmlParser::ENCODING_ANSI && StartsWithByteOrderMark(bytes));
}

// The whole file, or false when it cannot be opened, is empty, is larger
// than a string of this build can hold (on a 32-bit build well below 4 GiB)
// or cannot be read. Bytes that a short read leaves out are zero, so the
// text still ends where the bytes do. The buffer is grown a piece at a
// time, each piece cleared just before the read fills it, rather than
// cleared whole first: std::string cannot grow without initialising, and a
// piece is still in the cache when the read overwrites it. For the same
// reason a piece of ANSI text is blanked (kBlankUnlessUtf16) right after
// its read, rather than the whole text brought from memory once more
// afterwards.
bool ReadFileBytes(const char* fileName, CXmlParser::ENCODING encoding, PieceWork work, std::string& bytes) {
    constexpr std::size_t kPiece = 256 * 1024;
    std::uint64_t fileSize = 0;
    const platform::FileHandle file = platform::OpenExisting(fileName, &fileSize);
    if (!platform::IsValid(file)) return false;
    bool ok = fileSize != 0 && fileSize <= bytes.max_size();
    if (ok) {
        const std::size_t size = static_cast<std::size_t>(fileSize);
        bytes.reserve(size);
        std::size_t done = 0;
        bool blank = work == PieceWork::kBlankUnlessUtf16;
        while (ok && done < size) {
            const std::uint32_t piece = static_cast<std::uint32_t>(std::min(size - done, kPiece));
            bytes.resize(done + piece);
            std::uint32_t read = 0;
            ok = platform::ReadBytes(file, bytes.data() + done, piece, &read);
            if (done == 0 && blank) blank = !IsUtf16(std::string_view(bytes.data(), read), encoding);
            if (blank) vevore::xml::BlankLineBreaksAndTabs(bytes.data() + done, read);
            done += read;
            if (read < piece) break;  // the file is shorter than its size said
        }
        bytes.resize(size);
    }
    platform::CloseFile(file);
    return ok;
}

// UTF-16LE bytes up to the first zero code unit, converted to the ANSI code
// page. A trailing odd byte is the low half of a unit whose high half is the
// zero byte that ends the data, as when the bytes sit in a zero-filled
// buffer; lone surrogates become "?" in the conversion.
std::string Utf16BytesToAnsi(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2 + 1);
    for (std::size_t pos = 0; pos < bytes.size(); pos += 2) {
        const unsigned char low = static_cast<unsigned char>(bytes[pos]);
        const unsigned char high =
            pos + 1 < bytes.size() ? static_cast<unsigned char>(bytes[pos + 1]) : 0;
        const char16_t unit = vevore::UnitOfBytes(low, high, vevore::ByteOrder::kLittleEndian);
        if (unit == 0) break;
        units += unit;
    }
    return platform::Utf16ToAnsi(units);
}

// Whether anything but zero and white space units follows the first zero
// unit in bytes, whose units are width bytes (1, or 2 for UTF-16LE, where a
// trailing odd byte is a unit's low half, as Utf16BytesToAnsi reads it).
bool GoesOnAfterZero(std::string_view bytes, std::size_t width) {
    bool zeroSeen = false;
    for (std::size_t pos = 0; pos < bytes.size(); pos += width) {
        const bool highZero = width == 1 || pos + 1 >= bytes.size() || bytes[pos + 1] == '\0';
        const bool zero = highZero && bytes[pos] == '\0';
        if (zeroSeen && !zero && !(highZero && vevore::xml::IsWhitespace(bytes[pos]))) return true;
        zeroSeen = zeroSeen || zero;
    }
    return false;
}

// Cuts bytes before their first zero byte.
void CutAtFirstZero(std::string& bytes) {
    const void* zero = std::memchr(bytes.data(), 0, bytes.size());
    if (zero != nullptr) bytes.resize(static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data()));
}

std::string AnsiToUtf16Bytes(std::string_view text) {
    const std::u16string units = platform::AnsiToUtf16(text);
    std::string bytes;
    bytes.reserve(2 + 2 * units.size());
    bytes += '\xFF';
    bytes += '\xFE';
    vevore::AppendUnitBytes(units, vevore::ByteOrder::kLittleEndian, &bytes);
    return bytes;
}

}  // namespace

namespace vevore::xml {

namespace {

// goesOn, when given, receives whether the file goes on after a zero that
// ends the text (GoesOnAfterZero).
bool ReadText(const char* fileName, CXmlParser::ENCODING encoding, PieceWork work, std::string& text,
              bool* goesOn) {
    text.clear();
    if (fileName == nullptr) return false;
    // The bytes are read into text and, when they are ANSI already, cut to
    // the text in place: a large file is held once, not copied.
    if (!ReadFileBytes(fileName, encoding, work, text)) return false;
    const bool marked = StartsWithByteOrderMark(text);
    const bool utf16 = IsUtf16(text, encoding);
    if (goesOn != nullptr) {
        *goesOn = GoesOnAfterZero(std::string_view(text).substr(marked ? 2 : 0), utf16 ? 2 : 1);
    }
    if (utf16) {
        std::string converted = Utf16BytesToAnsi(std::string_view(text).substr(marked ? 2 : 0));
        text.swap(converted);
        if (work == PieceWork::kBlankUnlessUtf16) BlankLineBreaksAndTabs(text);
    } else {
        if (marked) text.erase(0, 2);
        CutAtFirstZero(text);
    }
    return true;
}

}  // namespace

bool ReadFileText(const char* fileName, CXmlParser::ENCODING encoding, std::string& text) {
    return ReadText(fileName, encoding, PieceWork::kNone, text, nullptr);
}

bool ReadFileText(const char* fileName, CXmlParser::ENCODING encoding, std::string& text,
                  bool& goesOnAfterZero) {
    goesOnAfterZero = false;
    return ReadText(fileName, encoding, PieceWork::kNone, text, &goesOnAfterZero);
}

bool ReadBlankedFileText(const char* fileName, CXmlParser::ENCODING encoding, std::string& text) {
    return ReadText(fileName, encoding, PieceWork::kBlankUnlessUtf16, text, nullptr);
}

}  // namespace vevore::xml

int CXmlParser::Load(const char* fileName, ENCODING encoding) {
    std::string text;
    if (!vevore::xml::ReadBlankedFileText(fileName, encoding, text) || text.empty()) return 0;
    return ParseOwnedText(text);
}

int CXmlParser::Save(const char* fileName, ENCODING encoding) {
    if (fileName == nullptr) return 0;
    const bool unicode = encoding == ENCODING_UNICODE;
    std::string bytes = Generate(unicode ? 1 : 0);
    if (unicode) bytes = AnsiToUtf16Bytes(bytes);
    // The old file is replaced only once the new one is whole.
    const platform::FileHandle file = platform::OpenReplace(fileName);
    if (!platform::IsValid(file)) return 0;
    if (!platform::WriteAllBytes(file, bytes.data(), bytes.size())) {
        platform::AbortReplace(file);
        return 0;
    }
    return platform::CommitReplace(file) ? 1 : 0;
}

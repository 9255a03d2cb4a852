// The XML profile file writer: Save, Close and the shared line writer
// WriteString.
//
// A save never truncates the file it replaces: the lines go to a temporary
// file beside it (platform::OpenReplace), which is renamed over the target
// only when every line was written. So a full disk or an I/O error midway
// leaves the old file as it was, and Save reports 0.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "base/codepage.h"
#include "base/utf16_units.h"
#include "platform/platform.h"
#include "runtime/utf16_round_trip.h"
#include "formats/line_block.h"
#include "formats/save_file.h"
#include "formats/write_buffer_rule.h"
#include "formats/xml_escape.h"
#include "formats/xml_plain_text.h"
#include "vevore/xml_profile.h"

namespace platform = vevore::platform;

namespace {

using vevore::GrownCapacity;
using vevore::kMaxTextLength;
using vevore::kWriteBufSlack;
using vevore::MustGrow;
using vevore::BlockLines;
using vevore::PutText;

// What the escaping does with each byte: kPlain bytes are copied, kEscaped
// ones are the four characters that the reader decodes from references,
// kZero is a byte no attribute value can hold, kMaybeLead (only in the
// table for double-byte text) may start a two-byte character.
enum ByteKind : unsigned char { kPlain, kEscaped, kZero, kMaybeLead };
using ByteKinds = std::array<unsigned char, 256>;

constexpr ByteKinds MakeByteKinds(bool doubleByte) {
    ByteKinds table{};
    table[static_cast<unsigned char>('&')] = kEscaped;
    table[static_cast<unsigned char>('<')] = kEscaped;
    table[static_cast<unsigned char>('>')] = kEscaped;
    table[static_cast<unsigned char>('"')] = kEscaped;
    table[0] = kZero;
    // Every lead byte of 932, 936, 949 and 950 is at least 0x81.
    for (int b = 0x81; doubleByte && b <= 0xFF; ++b) table[b] = kMaybeLead;
    return table;
}
constexpr ByteKinds kSingleByteKinds = MakeByteKinds(false);
constexpr ByteKinds kDoubleByteKinds = MakeByteKinds(true);

void AppendReference(std::string& out, char c) {
    switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += "&quot;"; break;
    }
}

// Appends text escaped for a double-quoted attribute value so that the
// reader gives back exactly text: "&" as "&amp;", "<" as "&lt;", ">" as
// "&gt;", "\"" as "&quot;", every other character as it is. Runs without
// such characters are appended whole.
//
// The text is stepped by the characters the reader will see. In an ANSI
// file of a double-byte code page those are the code page's: a lead byte
// and the byte after it are one character, whatever that byte is, and the
// reader decodes no reference that starts on a trail byte; so the pair is
// written as it is, trail '"' or '&' included, which the reader steps over
// as part of the character. A trail '<' or '>' cannot be written at all:
// the reader finds tags by those bytes wherever they stand, and "&lt;"
// after a lead byte would come back as written. In a UTF-16 file the
// converter turns a lead byte that starts no character into "?" and takes
// the next byte alone, and '"', '&', '<', '>' are never trail bytes of a
// character, so there every byte is escaped for itself (the lead byte comes
// back as "?", as every byte does that is no character of the code page).
//
// False, for a text that cannot come back: one holding a zero byte (it
// ends the file's text), one ending in a lone lead byte (it would take the
// closing quote as its trail, whatever the encoding writes), a trail '<' or
// '>' in an ANSI file, and in a UTF-16 file a character that the way back
// from UTF-16 turns into other bytes, found as the conversion steps through
// the text and its closing quote (utf16_round_trip.h; the text steps as its
// escaped form does, since no byte it escapes is a trail byte).
bool AppendEscaped(std::string& out, const std::string& text, bool unicode) {
    if (vevore::EndsInLoneLeadByte(text)) return false;
    if (unicode && !vevore::ComesBackFromUtf16({text, "\""})) return false;
    const ByteKinds& kinds =
        !unicode && vevore::IsDoubleByteCodePage() ? kDoubleByteKinds : kSingleByteKinds;
    const char* const begin = text.data();
    const std::size_t size = text.size();
    std::size_t run = 0;
    for (std::size_t i = 0; i < size;) {
        const unsigned char kind = kinds[static_cast<unsigned char>(text[i])];
        if (kind == kPlain) {
            ++i;
        } else if (kind == kMaybeLead) {
            const std::size_t length = vevore::CharLength(text, i);
            if (length == 2) {
                const char trail = text[i + 1];
                if (trail == '\0' || trail == '<' || trail == '>') return false;
            }
            i += length;
        } else if (kind == kZero) {
            return false;
        } else {
            out.append(begin + run, i - run);
            AppendReference(out, text[i]);
            run = ++i;
        }
    }
    out.append(begin + run, size - run);
    return true;
}

void AppendDecimal(std::string& out, std::int32_t value) {
    char digits[12];
    std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// The fixed parts of the section and key lines, put together once per save
// from the vocabulary as it stands. Each part closes the previous attribute
// value and opens the next one, so a line is parts and escaped values in
// turn.
struct LineParts {
    explicit LineParts(const CXmlProfile& p)
        : sectionStart("\t<" + p.m_strTagSection + " " + p.m_strAttrName + "=\""),
          sectionReadOnly("\" " + p.m_strAttrReadOnly + "=\"1"),
          sectionStartEnd("\">\r\n"),
          keyStart("\t\t<" + p.m_strTagKey + " " + p.m_strAttrName + "=\""),
          keyValue("\" " + p.m_strAttrValue + "=\""),
          keyReadOnly("\" " + p.m_strAttrReadOnly + "=\"1"),
          keyXsFlag("\" " + p.m_strAttrXsFlag + "=\""),
          keySjFlag("\" " + p.m_strAttrSjFlag + "=\""),
          keyEnd("\"/>\r\n"),
          sectionEnd("\t</" + p.m_strTagSection + ">\r\n") {}

    const std::string sectionStart, sectionReadOnly, sectionStartEnd;
    const std::string keyStart, keyValue, keyReadOnly, keyXsFlag, keySjFlag, keyEnd;
    const std::string sectionEnd;

    // The longest a section start or a key line can be besides its name and
    // value copied as they are: every fixed part, and two decimals of at
    // most eleven characters.
    std::size_t SectionStartBound() const {
        return sectionStart.size() + sectionReadOnly.size() + sectionStartEnd.size();
    }
    std::size_t KeyBound() const {
        return keyStart.size() + keyValue.size() + keyReadOnly.size() + keyXsFlag.size() +
               keySjFlag.size() + keyEnd.size() + 2 * kDecimalRoom;
    }
    static constexpr std::size_t kDecimalRoom = 11;  // "-2147483648"
};

bool AppendSectionStart(std::string& line, const LineParts& parts,
                        const CXmlProfileSection& section, bool unicode) {
    line += parts.sectionStart;
    if (!AppendEscaped(line, section.m_strName, unicode)) return false;
    if (section.m_bReadOnly != 0) line += parts.sectionReadOnly;  // always "1"
    line += parts.sectionStartEnd;
    return true;
}

bool AppendKey(std::string& line, const LineParts& parts, const CXmlProfileKey& key,
               bool unicode) {
    line += parts.keyStart;
    if (!AppendEscaped(line, key.m_strName, unicode)) return false;
    line += parts.keyValue;
    if (!AppendEscaped(line, key.m_strValue, unicode)) return false;
    if (key.m_bReadOnly != 0) line += parts.keyReadOnly;  // always "1"
    line += parts.keyXsFlag;
    AppendDecimal(line, key.m_nXsFlag);
    line += parts.keySjFlag;
    AppendDecimal(line, key.m_nSjFlag);
    line += parts.keyEnd;
    return true;
}

// AppendSectionStart and AppendKey for names that are plain
// (xml_plain_text.h) and a value already escaped: the same bytes, written at
// out, which has room for them and kPutTextSlack bytes more; each returns
// the end of what it wrote.
char* PutSectionStart(char* out, const LineParts& parts, const CXmlProfileSection& section) {
    out = PutText(out, parts.sectionStart);
    out = PutText(out, section.m_strName);
    if (section.m_bReadOnly != 0) out = PutText(out, parts.sectionReadOnly);
    return PutText(out, parts.sectionStartEnd);
}

char* PutKey(char* out, const LineParts& parts, const CXmlProfileKey& key,
             const std::string& escapedValue) {
    out = PutText(out, parts.keyStart);
    out = PutText(out, key.m_strName);
    out = PutText(out, parts.keyValue);
    out = PutText(out, escapedValue);
    if (key.m_bReadOnly != 0) out = PutText(out, parts.keyReadOnly);
    out = PutText(out, parts.keyXsFlag);
    out = std::to_chars(out, out + LineParts::kDecimalRoom, key.m_nXsFlag).ptr;
    out = PutText(out, parts.keySjFlag);
    out = std::to_chars(out, out + LineParts::kDecimalRoom, key.m_nSjFlag).ptr;
    return PutText(out, parts.keyEnd);
}

bool IsWritten(const CXmlProfileKey& key) {
    return !key.m_strName.empty() && !key.m_strValue.empty();
}

// Replaces the profile's write buffer by one of the recorded capacity.
void ReplaceWriteBuffer(CXmlProfile& profile, std::uint32_t capacity) {
    delete[] profile.m_pWriteBuf;
    // Keep the recorded state consistent should the allocation throw.
    profile.m_pWriteBuf = nullptr;
    profile.m_nWriteBufSize = 0;
    profile.m_pWriteBuf = new unsigned char[capacity + kWriteBufSlack];
    profile.m_nWriteBufSize = capacity;
}

// Grows the profile's write buffer as WriteString does for a text of
// textLength bytes.
void GrowWriteBuffer(CXmlProfile& profile, std::uint32_t textLength) {
    if (MustGrow(profile.m_pWriteBuf != nullptr, profile.m_nWriteBufSize, textLength)) {
        ReplaceWriteBuffer(profile, GrownCapacity(textLength));
    }
}

// Puts UTF-16 units into bytes, low byte first; returns the byte count.
std::size_t StoreLittleEndian(const std::u16string& units, unsigned char* out) {
    vevore::PutUnitBytes(units, vevore::ByteOrder::kLittleEndian, reinterpret_cast<char*>(out));
    return 2 * units.size();
}

void WriteByteOrderMark(platform::FileHandle file) {
    static const unsigned char kByteOrderMark[2] = {0xFF, 0xFE};
    platform::WriteBytes(file, kByteOrderMark, 2);
}

}  // namespace

namespace vevore {

bool AppendXmlEscaped(std::string& out, const std::string& text, bool unicode) {
    return AppendEscaped(out, text, unicode);
}

LineWriter::LineWriter(CXmlProfile& profile, platform::FileHandle file,
                       CXmlProfile::ENCODING encoding)
    : profile_(profile),
      file_(file),
      unicode_(encoding == CXmlProfile::ENCODING_UNICODE),
      bomPending_(unicode_),
      hasBuffer_(profile.m_pWriteBuf != nullptr),
      capacity_(profile.m_nWriteBufSize) {}

void LineWriter::WriteLines(const char* text, std::size_t size) {
    if (!ok_ || size == 0) return;
    if (bomPending_) WriteByteOrderMark(file_);
    bomPending_ = false;
    if (unicode_) {
        // Every line ends in CR LF, so a block converts as its lines would
        // one by one.
        units_ = platform::AnsiToUtf16(std::string_view(text, size));
        unicodeBytes_.resize(2 * units_.size());
        const std::size_t count =
            StoreLittleEndian(units_, reinterpret_cast<unsigned char*>(&unicodeBytes_[0]));
        ok_ = count != 0 && platform::WriteAllBytes(file_, unicodeBytes_.data(), count);
    } else {
        ok_ = platform::WriteAllBytes(file_, text, size);
    }
}

bool LineWriter::Finish() {
    if (grown_) ReplaceWriteBuffer(profile_, capacity_);
    return ok_;
}

int SaveProfileFile(CXmlProfile& profile, const char* fileName, CXmlProfile::ENCODING encoding,
                    bool durable) {
    if (fileName == nullptr || fileName[0] == '\0') return 0;
    platform::FileHandle file = platform::OpenReplace(fileName);
    if (!platform::IsValid(file)) return 0;
    PendingReplace replace(file);
    LineWriter writer(profile, file, encoding);
    BlockLines lines(writer);
    const bool unicode = encoding == CXmlProfile::ENCODING_UNICODE;
    lines.Put(unicode ? "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
                      : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    lines.Put("<" + profile.m_strTagProfile + ">\r\n");

    // A name or value that the reader could not give back (AppendEscaped)
    // fails the save, and the former file stays: a save never reports
    // success for what a load would read as something else.
    const LineParts parts(profile);
    std::string line;     // a line with a name to escape, built by the Append functions
    std::string escaped;  // a value escaped for a line written directly
    bool ok = true;
    for (CXmlProfile::SectionNode* node = profile.m_Sections.First();
         ok && node != nullptr && node->m_pData != nullptr; node = node->m_pNext) {
        const CXmlProfileSection& section = *node->m_pData;
        // The section start goes out with its first written key, so a
        // section without such keys leaves no trace.
        bool startPending = true;
        for (PrefetchingWalk<CXmlProfileKey> keys(section.m_Keys); keys.Current() != nullptr;
             keys.Next()) {
            const CXmlProfileKey& key = *keys.Current();
            if (!IsWritten(key)) continue;
            const bool plainNames = IsPlainXmlText(key.m_strName) &&
                                    (!startPending || IsPlainXmlText(section.m_strName));
            // A value to escape (an "&" in a URL, say) is escaped alone; the
            // rest of its line is written as a plain key's.
            const std::string* value = &key.m_strValue;
            if (plainNames && !IsPlainXmlText(key.m_strValue)) {
                escaped.clear();
                value = AppendEscaped(escaped, key.m_strValue, unicode) ? &escaped : nullptr;
            }
            if (plainNames && value != nullptr) {
                const std::size_t bound =
                    (startPending ? parts.SectionStartBound() + section.m_strName.size() : 0) +
                    parts.KeyBound() + key.m_strName.size() + value->size();
                char* at = lines.Reserve(bound);
                if (startPending) at = PutSectionStart(at, parts, section);
                lines.End(PutKey(at, parts, key, *value));
            } else {
                line.clear();
                ok = (!startPending || AppendSectionStart(line, parts, section, unicode)) &&
                     AppendKey(line, parts, key, unicode);
                if (!ok) {
                    // The part built so far counts for the write buffer, as
                    // it always has.
                    writer.NoteLine(line.size());
                    break;
                }
                lines.Put(line);
            }
            startPending = false;
        }
        if (ok && !startPending) lines.Put(parts.sectionEnd);
    }
    if (ok) {
        lines.Put("</" + profile.m_strTagProfile + ">\r\n");
        lines.Flush();
    } else {
        writer.Fail();
    }

    if (!writer.Finish()) return 0;  // the temporary file is removed
    if (!replace.Commit(durable)) return 0;
    profile.m_bModified = 0;
    return 1;
}

}  // namespace vevore

int CXmlProfile::WriteString(void* file, const char* text, ENCODING encoding, int bom) {
    if (!platform::IsValid(file) || text == nullptr || text[0] == '\0') return 0;
    const std::size_t length = std::strlen(text);
    if (length > kMaxTextLength) return 0;
    const std::uint32_t textLength = static_cast<std::uint32_t>(length);
    const bool unicode = encoding == ENCODING_UNICODE;

    if (unicode && bom != 0) WriteByteOrderMark(file);
    GrowWriteBuffer(*this, textLength);

    std::uint32_t count = 0;
    if (unicode) {
        const std::u16string units = platform::AnsiToUtf16(std::string_view(text, length));
        // Each byte of the code page yields at most one UTF-16 unit, so the
        // room always suffices; refuse rather than overrun should a converter
        // ever break that.
        if (units.size() > m_nWriteBufSize / 2) return 0;
        count = static_cast<std::uint32_t>(StoreLittleEndian(units, m_pWriteBuf));
    } else {
        std::memcpy(m_pWriteBuf, text, length + 1);
        count = textLength;
    }
    if (count == 0) return 0;
    return platform::WriteBytes(file, m_pWriteBuf, count) ? 1 : 0;
}

int CXmlProfile::Save(const char* fileName, ENCODING encoding) {
    return vevore::SaveProfileFile(*this, fileName, encoding, true);
}

int CXmlProfile::Save(ENCODING encoding) { return Save(m_strFileName.c_str(), encoding); }

void CXmlProfile::Close(int save) {
    if (m_bModified != 0 && save != 0) Save(m_nEncoding);
    m_bFileOpen = 0;
}

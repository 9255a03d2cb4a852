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

#include "module/codepage.h"
#include "module/platform/platform.h"
#include "persist/save_file.h"
#include "vevore/xml_profile.h"

namespace platform = vevore::platform;

namespace {

// The smallest capacity of the write buffer, and the slack the buffer keeps
// beyond its recorded capacity.
constexpr std::uint32_t kMinWriteCapacity = 4096;
constexpr std::uint32_t kWriteBufSlack = 100;

// Longest text WriteString accepts: twice it, plus the slack, must still fit
// the 32-bit capacity.
constexpr std::uint32_t kMaxTextLength =
    (std::numeric_limits<std::uint32_t>::max() - kWriteBufSlack - 2) / 2;

// For each byte: 1 for the four characters that the reader decodes from
// references, 2 for a zero byte, which no attribute value may hold; else 0.
constexpr std::array<unsigned char, 256> MakeSpecialBytes() {
    std::array<unsigned char, 256> table{};
    table[static_cast<unsigned char>('&')] = 1;
    table[static_cast<unsigned char>('<')] = 1;
    table[static_cast<unsigned char>('>')] = 1;
    table[static_cast<unsigned char>('"')] = 1;
    table[0] = 2;
    return table;
}
constexpr std::array<unsigned char, 256> kSpecialBytes = MakeSpecialBytes();

// Appends text escaped for a double-quoted attribute value: "&" as "&amp;",
// "<" as "&lt;", ">" as "&gt;", "\"" as "&quot;"; every other byte as it is.
// Runs without such characters are appended whole. False when the text holds
// a zero byte, which would cut the line short in the file. A lone lead byte
// at the end (a double-byte code page) is left out: it would take the
// closing quote as its trail byte when the file is read.
bool AppendEscaped(std::string& out, const std::string& text) {
    const char* run = text.data();
    const char* const end = run + text.size() - (vevore::EndsInLoneLeadByte(text) ? 1 : 0);
    for (const char* p = run; p != end; ++p) {
        const unsigned char kind = kSpecialBytes[static_cast<unsigned char>(*p)];
        if (kind == 0) continue;
        if (kind == 2) return false;
        out.append(run, p);
        switch (*p) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += "&quot;"; break;
        }
        run = p + 1;
    }
    out.append(run, end);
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
};

bool AppendSectionStart(std::string& line, const LineParts& parts,
                        const CXmlProfileSection& section) {
    line += parts.sectionStart;
    if (!AppendEscaped(line, section.m_strName)) return false;
    if (section.m_bReadOnly != 0) line += parts.sectionReadOnly;  // always "1"
    line += parts.sectionStartEnd;
    return true;
}

bool AppendKey(std::string& line, const LineParts& parts, const CXmlProfileKey& key) {
    line += parts.keyStart;
    if (!AppendEscaped(line, key.m_strName)) return false;
    line += parts.keyValue;
    if (!AppendEscaped(line, key.m_strValue)) return false;
    if (key.m_bReadOnly != 0) line += parts.keyReadOnly;  // always "1"
    line += parts.keyXsFlag;
    AppendDecimal(line, key.m_nXsFlag);
    line += parts.keySjFlag;
    AppendDecimal(line, key.m_nSjFlag);
    line += parts.keyEnd;
    return true;
}

bool IsWritten(const CXmlProfileKey& key) {
    return !key.m_strName.empty() && !key.m_strValue.empty();
}

// Aborts a pending replace unless it was handed on: the temporary file must
// not stay behind when an allocation failure unwinds a save.
class ReplaceGuard {
public:
    explicit ReplaceGuard(platform::FileHandle file) : m_file(file) {}
    ReplaceGuard(const ReplaceGuard&) = delete;
    ReplaceGuard& operator=(const ReplaceGuard&) = delete;
    ~ReplaceGuard() {
        if (m_file != nullptr) platform::AbortReplace(m_file);
    }
    platform::FileHandle Release() {
        platform::FileHandle file = m_file;
        m_file = nullptr;
        return file;
    }

private:
    platform::FileHandle m_file;
};

// The size of the blocks LineWriter hands to the file: at least the platform
// buffer, so that a block goes to the system without another copy.
constexpr std::size_t kBlockBytes = 64 * 1024;

// The capacity WriteString records for a text of textLength bytes when the
// buffer must grow: twice the length, at least kMinWriteCapacity, plus 2.
std::uint32_t GrownCapacity(std::uint32_t textLength) {
    const std::uint32_t needed = 2 * textLength;
    return (needed <= kMinWriteCapacity ? kMinWriteCapacity : needed) + 2;
}

// True when WriteString must grow the buffer for a text of textLength bytes:
// there is none yet, or twice the length exceeds the recorded capacity.
bool MustGrow(bool hasBuffer, std::uint32_t capacity, std::uint32_t textLength) {
    return !hasBuffer || 2 * textLength > capacity;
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
    for (char16_t unit : units) {
        *out++ = static_cast<unsigned char>(unit & 0xFF);
        *out++ = static_cast<unsigned char>(unit >> 8);
    }
    return 2 * units.size();
}

void WriteByteOrderMark(platform::FileHandle file) {
    static const unsigned char kByteOrderMark[2] = {0xFF, 0xFE};
    platform::WriteBytes(file, kByteOrderMark, 2);
}

}  // namespace

namespace vevore {

LineWriter::LineWriter(CXmlProfile& profile, platform::FileHandle file,
                       CXmlProfile::ENCODING encoding)
    : profile_(profile),
      file_(file),
      unicode_(encoding == CXmlProfile::ENCODING_UNICODE),
      bomPending_(unicode_),
      hasBuffer_(profile.m_pWriteBuf != nullptr),
      capacity_(profile.m_nWriteBufSize) {
    batch_.reserve(kBlockBytes + kBlockBytes / 4);
}

void LineWriter::EndLine() {
    const std::size_t length = batch_.size() - lineStart_;
    if (length == 0 || length > kMaxTextLength) ok_ = false;
    if (!ok_) {
        batch_.clear();
        lineStart_ = 0;
        return;
    }
    // The buffer grows line by line as WriteString would grow it, so that
    // it ends with the same recorded capacity; it is allocated once, at
    // the end.
    const auto textLength = static_cast<std::uint32_t>(length);
    if (MustGrow(hasBuffer_, capacity_, textLength)) {
        capacity_ = GrownCapacity(textLength);
        hasBuffer_ = true;
        grown_ = true;
    }
    if (batch_.size() >= kBlockBytes) Flush();
    lineStart_ = batch_.size();
}

void LineWriter::Flush() {
    if (ok_ && !batch_.empty()) {
        if (bomPending_) WriteByteOrderMark(file_);
        bomPending_ = false;
        if (unicode_) {
            // Every line ends in CR LF, so a block converts as its lines
            // would one by one.
            units_ = platform::AnsiToUtf16(batch_);
            unicodeBytes_.resize(2 * units_.size());
            const std::size_t count =
                StoreLittleEndian(units_, reinterpret_cast<unsigned char*>(&unicodeBytes_[0]));
            ok_ = count != 0 && platform::WriteAllBytes(file_, unicodeBytes_.data(), count);
        } else {
            ok_ = platform::WriteAllBytes(file_, batch_.data(), batch_.size());
        }
    }
    batch_.clear();
    lineStart_ = 0;
}

bool LineWriter::Finish() {
    batch_.resize(lineStart_);  // a line begun but not ended is not written
    Flush();
    if (grown_) ReplaceWriteBuffer(profile_, capacity_);
    return ok_;
}

int SaveProfileFile(CXmlProfile& profile, const char* fileName, CXmlProfile::ENCODING encoding,
                    bool durable) {
    if (fileName == nullptr || fileName[0] == '\0') return 0;
    platform::FileHandle file = platform::OpenReplace(fileName);
    if (!platform::IsValid(file)) return 0;
    ReplaceGuard guard(file);
    LineWriter writer(profile, file, encoding);
    std::string& text = writer.Text();

    text += "<?xml version=\"1.0\" encoding=\"UTF-";
    text += encoding == CXmlProfile::ENCODING_UNICODE ? "16" : "8";
    text += "\"?>\r\n";
    writer.EndLine();
    text += "<" + profile.m_strTagProfile + ">\r\n";
    writer.EndLine();

    // A zero byte inside a name or value would cut its line short and leave
    // a broken file, which no reader could give back: such a save fails.
    const LineParts parts(profile);
    bool ok = true;
    for (CXmlProfile::SectionNode* node = profile.m_Sections.First();
         ok && node != nullptr && node->m_pData != nullptr; node = node->m_pNext) {
        const CXmlProfileSection& section = *node->m_pData;
        bool startPending = true;
        for (PrefetchingWalk<CXmlProfileKey> keys(section.m_Keys); ok && keys.Current() != nullptr;
             keys.Next()) {
            const CXmlProfileKey& key = *keys.Current();
            if (!IsWritten(key)) continue;
            if (startPending) {
                // The section start goes out with its first written key, so a
                // section without such keys leaves no trace.
                ok = AppendSectionStart(text, parts, section);
                startPending = false;
            }
            ok = ok && AppendKey(text, parts, key);
            writer.EndLine();
        }
        if (ok && !startPending) {
            text += parts.sectionEnd;
            writer.EndLine();
        }
    }
    if (!ok) writer.Fail();
    text += "</" + profile.m_strTagProfile + ">\r\n";
    writer.EndLine();

    if (!writer.Finish()) return 0;  // the guard removes the temporary file
    if (!platform::CommitReplace(guard.Release(), durable)) return 0;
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

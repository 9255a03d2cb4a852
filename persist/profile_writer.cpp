// The XML profile file writer: Save, Close and the shared line writer
// WriteString.
//
// A save never truncates the file it replaces: the lines go to a temporary
// file beside it (platform::OpenReplace), which is renamed over the target
// only when every line was written. So a full disk or an I/O error midway
// leaves the old file as it was, and Save reports 0.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "module/platform/platform.h"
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

// True for the four characters that the reader decodes from references.
bool NeedsEscape(char c) { return c == '&' || c == '<' || c == '>' || c == '"'; }

// Appends text escaped for a double-quoted attribute value: "&" as "&amp;",
// "<" as "&lt;", ">" as "&gt;", "\"" as "&quot;"; every other byte as it is.
// Runs without such characters are appended whole.
void AppendEscaped(std::string& out, const std::string& text) {
    const char* run = text.data();
    const char* const end = run + text.size();
    for (const char* p = run; p != end; ++p) {
        if (!NeedsEscape(*p)) continue;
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

void AppendSectionStart(std::string& line, const LineParts& parts,
                        const CXmlProfileSection& section) {
    line += parts.sectionStart;
    AppendEscaped(line, section.m_strName);
    if (section.m_bReadOnly != 0) line += parts.sectionReadOnly;  // always "1"
    line += parts.sectionStartEnd;
}

void AppendKey(std::string& line, const LineParts& parts, const CXmlProfileKey& key) {
    line += parts.keyStart;
    AppendEscaped(line, key.m_strName);
    line += parts.keyValue;
    AppendEscaped(line, key.m_strValue);
    if (key.m_bReadOnly != 0) line += parts.keyReadOnly;  // always "1"
    line += parts.keyXsFlag;
    AppendDecimal(line, key.m_nXsFlag);
    line += parts.keySjFlag;
    AppendDecimal(line, key.m_nSjFlag);
    line += parts.keyEnd;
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

}  // namespace

int CXmlProfile::WriteString(void* file, const char* text, ENCODING encoding, int bom) {
    if (!platform::IsValid(file) || text == nullptr || text[0] == '\0') return 0;
    const std::size_t length = std::strlen(text);
    if (length > kMaxTextLength) return 0;
    const std::uint32_t textLength = static_cast<std::uint32_t>(length);
    const bool unicode = encoding == ENCODING_UNICODE;

    if (unicode && bom != 0) {
        static const unsigned char kByteOrderMark[2] = {0xFF, 0xFE};
        platform::WriteBytes(file, kByteOrderMark, 2);
    }

    const std::uint32_t needed = 2 * textLength;
    if (m_pWriteBuf == nullptr || needed > m_nWriteBufSize) {
        delete[] m_pWriteBuf;
        // Keep the recorded state consistent should the allocation throw.
        m_pWriteBuf = nullptr;
        m_nWriteBufSize = 0;
        const std::uint32_t capacity = needed <= kMinWriteCapacity ? kMinWriteCapacity : needed;
        m_pWriteBuf = new unsigned char[capacity + 2 + kWriteBufSlack];
        m_nWriteBufSize = capacity + 2;
    }

    std::uint32_t count = 0;
    if (unicode) {
        const std::u16string units = platform::AnsiToUtf16(std::string_view(text, length));
        // Each byte of the code page yields at most one UTF-16 unit, so the
        // room always suffices; refuse rather than overrun should a converter
        // ever break that.
        if (units.size() > m_nWriteBufSize / 2) return 0;
        unsigned char* out = m_pWriteBuf;
        for (char16_t unit : units) {
            *out++ = static_cast<unsigned char>(unit & 0xFF);
            *out++ = static_cast<unsigned char>(unit >> 8);
        }
        count = static_cast<std::uint32_t>(2 * units.size());
    } else {
        std::memcpy(m_pWriteBuf, text, length + 1);
        count = textLength;
    }
    if (count == 0) return 0;
    return platform::WriteBytes(file, m_pWriteBuf, count) ? 1 : 0;
}

int CXmlProfile::Save(const char* fileName, ENCODING encoding) {
    if (fileName == nullptr || fileName[0] == '\0') return 0;
    platform::FileHandle file = platform::OpenReplace(fileName);
    if (!platform::IsValid(file)) return 0;
    ReplaceGuard guard(file);

    // A zero byte inside a name or value would cut its line short and leave
    // a broken file, which no reader could give back: such a save fails.
    bool ok = true;
    auto write = [&](const std::string& text, int bom) {
        if (text.find('\0') != std::string::npos ||
            WriteString(file, text.c_str(), encoding, bom) == 0) {
            ok = false;
        }
    };

    std::string line = "<?xml version=\"1.0\" encoding=\"UTF-";
    line += encoding == ENCODING_UNICODE ? "16" : "8";
    line += "\"?>\r\n";
    write(line, 1);
    write("<" + m_strTagProfile + ">\r\n", 0);

    const LineParts parts(*this);
    for (SectionNode* node = m_Sections.First(); ok && node != nullptr && node->m_pData != nullptr;
         node = node->m_pNext) {
        const CXmlProfileSection& section = *node->m_pData;
        bool startPending = true;
        for (KeyNode* keyNode = section.m_Keys.First();
             ok && keyNode != nullptr && keyNode->m_pData != nullptr; keyNode = keyNode->m_pNext) {
            const CXmlProfileKey& key = *keyNode->m_pData;
            if (!IsWritten(key)) continue;
            line.clear();
            if (startPending) {
                // The section start goes out with its first written key, so a
                // section without such keys leaves no trace.
                AppendSectionStart(line, parts, section);
                startPending = false;
            }
            AppendKey(line, parts, key);
            write(line, 0);
        }
        if (!startPending) write(parts.sectionEnd, 0);
    }
    write("</" + m_strTagProfile + ">\r\n", 0);

    if (!ok) return 0;  // the guard removes the temporary file
    if (!platform::CommitReplace(guard.Release())) return 0;
    m_bModified = 0;
    return 1;
}

int CXmlProfile::Save(ENCODING encoding) { return Save(m_strFileName.c_str(), encoding); }

void CXmlProfile::Close(int save) {
    if (m_bModified != 0 && save != 0) Save(m_nEncoding);
    m_bFileOpen = 0;
}

// INI files: LoadIni reads one into the profile, SaveIni writes the profile
// as one.
//
// SaveIni replaces its file crash-safely, as Save does: the text goes to a
// temporary file beside the target, renamed over it only when every line
// was written, so a failed save leaves the former file as it was.
#include <cstring>
#include <string>
#include <string_view>

#include "module/codepage.h"
#include "module/platform/platform.h"
#include "persist/ini_store.h"
#include "persist/save_file.h"
#include "vevore/xml_profile.h"

namespace platform = vevore::platform;

namespace {

// A name or value as it can be written: up to its first zero byte (the line
// writer takes C strings, and a zero inside a line would drop the rest of
// the line with its line end), less a lone lead byte at its end.
std::string_view AsText(const std::string& text) {
    const void* zero = std::memchr(text.data(), '\0', text.size());
    std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - text.data())
                        : text.size();
    // A lone lead byte at the end (a double-byte code page) would take the
    // "=" or the line break after it as its trail byte when read back.
    if (vevore::EndsInLoneLeadByte(std::string_view(text.data(), length))) --length;
    return std::string_view(text.data(), length);
}

// Appends "name=value" and CR LF, sized once: a save does this for every key.
void AppendKeyLine(std::string& text, std::string_view name, std::string_view value) {
    const std::size_t at = text.size();
    text.resize(at + name.size() + value.size() + 3);
    char* out = &text[at];
    std::memcpy(out, name.data(), name.size());
    out += name.size();
    *out++ = '=';
    std::memcpy(out, value.data(), value.size());
    out += value.size();
    out[0] = '\r';
    out[1] = '\n';
}

// Removes the temporary file unless the replace was handed on, also when an
// allocation failure unwinds the save.
class PendingReplace {
public:
    explicit PendingReplace(platform::FileHandle file) : file_(file) {}
    PendingReplace(const PendingReplace&) = delete;
    PendingReplace& operator=(const PendingReplace&) = delete;
    ~PendingReplace() {
        if (file_ != nullptr) platform::AbortReplace(file_);
    }
    platform::FileHandle get() const { return file_; }
    bool Commit(bool durable) {
        platform::FileHandle file = file_;
        file_ = nullptr;
        return platform::CommitReplace(file, durable);
    }

private:
    platform::FileHandle file_;
};

}  // namespace

int CXmlProfile::LoadIni(const char* fileName, ENCODING encoding) {
    // Copied first: the name may be this profile's own m_strFileName, or live
    // in a key that the reset deletes.
    const bool named = fileName != nullptr;
    std::string name = named ? fileName : "";

    m_strFileName.clear();
    DeleteContents();
    m_nDupKeys = 0;
    m_nBadKeys = 0;
    m_bDupSection = 0;
    m_nEncoding = encoding;  // remembered for Close; the reading does not depend on it
    m_strFileName = name;

    std::string bytes;
    const bool read = named && platform::ReadWholeFile(name.c_str(), &bytes);
    m_bFileOpen = 1;
    if (!read || bytes.empty()) return 0;
    vevore::StoreIniText(*this, bytes);
    return 1;
}

namespace vevore {

int SaveIniFile(CXmlProfile& profile, const char* fileName, CXmlProfile::ENCODING encoding,
                bool durable) {
    if (fileName == nullptr || fileName[0] == '\0') return 0;
    platform::FileHandle file = platform::OpenReplace(fileName);
    if (!platform::IsValid(file)) return 0;
    PendingReplace replace(file);
    // A line is what a write per key would write: the key's line, with its
    // section's header in front when it is the section's first written key.
    LineWriter writer(profile, file, encoding);
    std::string& text = writer.Text();

    bool firstHeader = true;
    bool wroteKey = false;
    for (CXmlProfile::SectionNode* node = profile.m_Sections.First();
         node != nullptr && node->m_pData != nullptr; node = node->m_pNext) {
        const CXmlProfileSection& section = *node->m_pData;
        bool headerPending = true;
        for (PrefetchingWalk<CXmlProfileKey> keys(section.m_Keys); keys.Current() != nullptr;
             keys.Next()) {
            const std::string_view name = AsText(keys.Current()->m_strName);
            const std::string_view value = AsText(keys.Current()->m_strValue);
            if (name.empty() || value.empty()) continue;
            // The header goes out with its section's first written key, so
            // a section without one leaves no trace.
            if (headerPending) {
                text += firstHeader ? "[" : "\r\n[";
                text += AsText(section.m_strName);
                text += "]\r\n";
                headerPending = false;
                firstHeader = false;
            }
            AppendKeyLine(text, name, value);
            writer.EndLine();
            wroteKey = true;
        }
    }
    if (!writer.Finish()) return 0;  // the former file stays as it was
    // A profile without a key to write still replaces the file by an empty one.
    if (!replace.Commit(durable)) return 0;
    return wroteKey ? 1 : 0;
}

}  // namespace vevore

int CXmlProfile::SaveIni(const char* fileName, ENCODING encoding) {
    return vevore::SaveIniFile(*this, fileName, encoding, true);
}

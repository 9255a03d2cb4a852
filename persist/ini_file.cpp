// INI files: LoadIni reads one into the profile, SaveIni writes the profile
// as one.
//
// SaveIni replaces its file crash-safely, as Save does: the text goes to a
// temporary file beside the target, renamed over it only when every line
// was written, so a failed save leaves the former file as it was.
#include <cstring>
#include <string>
#include <string_view>

#include "module/platform/platform.h"
#include "module/utf16_round_trip.h"
#include "persist/ini_line_rules.h"
#include "persist/ini_store.h"
#include "persist/save_file.h"
#include "vevore/xml_profile.h"

namespace platform = vevore::platform;

namespace {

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
    const bool unicode = encoding == CXmlProfile::ENCODING_UNICODE;
    std::string& text = writer.Text();

    // An entry that would read back as something else (ini_line_rules.h)
    // fails the whole save, and the former file stays: a save never reports
    // success for entries a load would not give back.
    bool firstHeader = true;
    bool wroteKey = false;
    bool ok = true;
    for (CXmlProfile::SectionNode* node = profile.m_Sections.First();
         ok && node != nullptr && node->m_pData != nullptr; node = node->m_pNext) {
        const CXmlProfileSection& section = *node->m_pData;
        bool headerPending = true;
        for (PrefetchingWalk<CXmlProfileKey> keys(section.m_Keys); ok && keys.Current() != nullptr;
             keys.Next()) {
            const std::string& name = keys.Current()->m_strName;
            const std::string& value = keys.Current()->m_strValue;
            if (name.empty() || value.empty()) continue;
            // The header goes out with its section's first written key, so
            // a section without one leaves no trace.
            if (headerPending) {
                ok = vevore::IniHeaderCanHold(section.m_strName) &&
                     (!unicode || vevore::ComesBackFromUtf16(section.m_strName));
                text += firstHeader ? "[" : "\r\n[";
                text += section.m_strName;
                text += "]\r\n";
                headerPending = false;
                firstHeader = false;
            }
            ok = ok && vevore::IniEntryCanHold(name, value) &&
                 (!unicode || (vevore::ComesBackFromUtf16(name) && vevore::ComesBackFromUtf16(value)));
            if (!ok) break;
            AppendKeyLine(text, name, value);
            writer.EndLine();
            wroteKey = true;
        }
    }
    if (!ok) writer.Fail();
    if (!writer.Finish()) return 0;  // the former file stays as it was
    // A profile without a key to write still replaces the file by an empty one.
    if (!replace.Commit(durable)) return 0;
    return wroteKey ? 1 : 0;
}

}  // namespace vevore

int CXmlProfile::SaveIni(const char* fileName, ENCODING encoding) {
    return vevore::SaveIniFile(*this, fileName, encoding, true);
}

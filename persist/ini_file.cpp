// INI files: LoadIni reads one into the profile, SaveIni writes the profile
// as one.
//
// SaveIni replaces its file crash-safely, as Save does: the text goes to a
// temporary file beside the target, renamed over it only when every line
// was written, so a failed save leaves the former file as it was.
#include <string>
#include <string_view>

#include "module/platform/platform.h"
#include "persist/ini_store.h"
#include "vevore/xml_profile.h"

namespace platform = vevore::platform;

namespace {

// A name or value as a C string sees it: up to its first zero byte. The
// line writer takes C strings, and a zero inside a line would drop the rest
// of the line with its line end.
std::string_view AsText(const std::string& text) {
    std::size_t length = 0;
    while (length < text.size() && text[length] != '\0') ++length;
    return std::string_view(text.data(), length);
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
    bool Commit() {
        platform::FileHandle file = file_;
        file_ = nullptr;
        return platform::CommitReplace(file);
    }

private:
    platform::FileHandle file_;
};

}  // namespace

int CXmlProfile::LoadIni(const char* fileName, ENCODING encoding) {
    m_strFileName.clear();
    DeleteContents();
    m_nDupKeys = 0;
    m_nBadKeys = 0;
    m_bDupSection = 0;
    m_nEncoding = encoding;  // remembered for Close; the reading does not depend on it
    m_strFileName = fileName != nullptr ? fileName : "";

    std::string bytes;
    const bool read = fileName != nullptr && platform::ReadWholeFile(fileName, &bytes);
    m_bFileOpen = 1;
    if (!read || bytes.empty()) return 0;
    vevore::StoreIniText(*this, bytes);
    return 1;
}

int CXmlProfile::SaveIni(const char* fileName, ENCODING encoding) {
    if (fileName == nullptr || fileName[0] == '\0') return 0;
    platform::FileHandle file = platform::OpenReplace(fileName);
    if (!platform::IsValid(file)) return 0;
    PendingReplace replace(file);

    // Lines are handed to WriteString in batches of at most kBatchBytes (a
    // longer line alone), which gives the same bytes as a write per key and
    // keeps the write buffer at the size a write per key would give it,
    // without a call per line.
    constexpr std::size_t kBatchBytes = 2048;
    std::string batch;
    batch.reserve(kBatchBytes);
    int bom = 1;  // only the first write of the file may put FF FE in front
    bool ok = true;
    auto writeBatch = [&] {
        if (batch.empty()) return;
        ok = ok && WriteString(replace.get(), batch.c_str(), encoding, bom) != 0;
        bom = 0;
        batch.clear();
    };

    bool firstHeader = true;
    bool wroteKey = false;
    for (SectionNode* node = m_Sections.First(); ok && node != nullptr && node->m_pData != nullptr;
         node = node->m_pNext) {
        const CXmlProfileSection& section = *node->m_pData;
        bool headerPending = true;
        for (KeyNode* keyNode = section.m_Keys.First();
             ok && keyNode != nullptr && keyNode->m_pData != nullptr; keyNode = keyNode->m_pNext) {
            const std::string_view name = AsText(keyNode->m_pData->m_strName);
            const std::string_view value = AsText(keyNode->m_pData->m_strValue);
            if (name.empty() || value.empty()) continue;
            // The header goes out with its section's first written key, so
            // a section without one leaves no trace.
            const std::string_view header = headerPending ? AsText(section.m_strName) : "";
            const std::size_t length = (headerPending ? (firstHeader ? 4 : 6) + header.size() : 0) +
                                       name.size() + value.size() + 3;
            if (batch.size() + length > kBatchBytes) writeBatch();
            if (headerPending) {
                batch += firstHeader ? "[" : "\r\n[";
                batch += header;
                batch += "]\r\n";
                headerPending = false;
                firstHeader = false;
            }
            batch += name;
            batch += '=';
            batch += value;
            batch += "\r\n";
            wroteKey = true;
        }
    }
    writeBatch();
    if (!ok) return 0;  // the former file stays as it was
    // A profile without a key to write still replaces the file by an empty one.
    if (!replace.Commit()) return 0;
    return wroteKey ? 1 : 0;
}

// INI files: LoadIni reads one into the profile, SaveIni writes the profile
// as one.
//
// SaveIni replaces its file crash-safely, as Save does: the text goes to a
// temporary file beside the target, renamed over it only when every line
// was written, so a failed save leaves the former file as it was.
#include <cstring>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "runtime/record_pool.h"
#include "formats/ini_line_rules.h"
#include "formats/ini_plain_entry.h"
#include "formats/ini_store.h"
#include "formats/line_block.h"
#include "formats/save_file.h"
#include "vevore/xml_profile.h"

namespace platform = vevore::platform;

namespace {

// Writes "name=value" and CR LF at out; returns the line's length.
std::size_t PutEntry(char* out, std::string_view name, std::string_view value) {
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = '=';
    std::memcpy(out + name.size() + 1, value.data(), value.size());
    char* const end = out + name.size() + 1 + value.size();
    end[0] = '\r';
    end[1] = '\n';
    return name.size() + value.size() + 3;
}

// Writes "[section]" and CR LF at out, after an empty line unless it is the
// file's first; returns the length.
std::size_t PutHeader(char* out, std::string_view section, bool first) {
    char* at = out;
    if (!first) {
        *at++ = '\r';
        *at++ = '\n';
    }
    *at++ = '[';
    std::memcpy(at, section.data(), section.size());
    at += section.size();
    *at++ = ']';
    *at++ = '\r';
    *at++ = '\n';
    return static_cast<std::size_t>(at - out);
}

}  // namespace

int CXmlProfile::LoadIni(const char* fileName, ENCODING encoding) {
    const vevore::record_pool::HeapScope heapScope;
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

    m_bFileOpen = 1;
    if (!named) return 0;
    std::uint64_t size = 0;
    const platform::FileHandle file = platform::OpenExisting(name.c_str(), &size);
    if (!platform::IsValid(file)) return 0;
    struct Closer {
        platform::FileHandle file;
        ~Closer() { platform::CloseFile(file); }
    } closer{file};
    // A file this build cannot count is refused, not read with its size cut.
    if (!platform::FitsInMemory(size)) return 0;
    // Read in pieces: a read that fails after some of them leaves the
    // profile as one that fails at once.
    const std::int32_t modified = m_bModified;
    std::size_t bytesRead = 0;
    if (!vevore::StoreIniFile(*this, file, size, &bytesRead)) {
        DeleteContents();
        m_bModified = modified;
        return 0;
    }
    return bytesRead != 0 ? 1 : 0;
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
    BlockLines lines(writer);
    const bool unicode = encoding == CXmlProfile::ENCODING_UNICODE;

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
        for (PrefetchingWalk<CXmlProfileKey> keys(section.m_Keys); keys.Current() != nullptr;
             keys.Next()) {
            const std::string& name = keys.Current()->m_strName;
            const std::string& value = keys.Current()->m_strValue;
            if (name.empty() || value.empty()) continue;
            // The header goes out with its section's first written key, so
            // a section without one leaves no trace.
            char* const cursor = lines.Reserve((headerPending ? section.m_strName.size() + 5 : 0) +
                                               name.size() + value.size() + 3 +
                                               vevore::kPlainEntrySlack);
            std::size_t headerLength = 0;
            if (headerPending) {
                ok = vevore::IniHeaderCanHold(section.m_strName) &&
                     (!unicode || vevore::IniHeaderComesBackFromUtf16(section.m_strName));
                if (!ok) break;
                headerLength = PutHeader(cursor, section.m_strName, firstHeader);
                headerPending = false;
                firstHeader = false;
            }
            std::size_t entryLength = vevore::PutPlainEntry(cursor + headerLength, name, value);
            if (entryLength == 0) {
                ok = vevore::IniEntryCanHold(name, value) &&
                     (!unicode || vevore::IniEntryComesBackFromUtf16(name, value));
                if (!ok) break;
                entryLength = PutEntry(cursor + headerLength, name, value);
            }
            lines.End(cursor + headerLength + entryLength);
            wroteKey = true;
        }
    }
    if (ok) {
        lines.Flush();
    } else {
        writer.Fail();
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

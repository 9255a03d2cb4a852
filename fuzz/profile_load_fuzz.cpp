// CXmlProfile::Load of arbitrary file bytes. A load must never crash, must
// load exactly what the tree-walking reference loader loads from the same
// file, and what it loaded, saved and loaded again, must come back unchanged
// (read-only flags as set or not set, since the file writes "1" for any of
// them). The profile check must list what the load counts, and for ANSI
// text the finder of values must see an early stop where the check does.
//
// Input: one option byte, then the file. Option bits: 0-1 the load's
// encoding (3 counts as ENCODING_AUTO), 2 code page 936 instead of UTF-8,
// 3 keep repeated keys (m_bSkipDupKeys 0).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <vevore/vevore.h>

#include "base/codepage.h"
#include "platform/platform.h"
#include "formats/profile_skips.h"
#include "tests/profile_contents.h"
#include "tests/profile_reference_loader.h"

namespace {

namespace platform = vevore::platform;

using namespace profile_contents;

// True when both profiles hold the same read-only integers, section by
// section and key by key (Read keeps only whether they are set).
bool SameReadOnlyValues(const CXmlProfile& a, const CXmlProfile& b) {
    auto* sa = a.m_Sections.First();
    auto* sb = b.m_Sections.First();
    for (; sa->m_pData != nullptr && sb->m_pData != nullptr; sa = sa->m_pNext, sb = sb->m_pNext) {
        if (sa->m_pData->m_bReadOnly != sb->m_pData->m_bReadOnly) return false;
        auto* ka = sa->m_pData->m_Keys.First();
        auto* kb = sb->m_pData->m_Keys.First();
        for (; ka->m_pData != nullptr && kb->m_pData != nullptr; ka = ka->m_pNext, kb = kb->m_pNext) {
            if (ka->m_pData->m_bReadOnly != kb->m_pData->m_bReadOnly) return false;
        }
        if ((ka->m_pData == nullptr) != (kb->m_pData == nullptr)) return false;
    }
    return (sa->m_pData == nullptr) == (sb->m_pData == nullptr);
}

// True when every string survives the trip through UTF-16, so that a UTF-16
// save can be expected to give it back.
bool SurvivesUtf16(const Contents& contents) {
    auto survives = [](const std::string& text) {
        return platform::Utf16ToAnsi(platform::AnsiToUtf16(text)) == text;
    };
    for (const SectionRecord& section : contents) {
        if (!survives(section.name)) return false;
        for (const KeyRecord& key : section.keys)
            if (!survives(key.name) || !survives(key.value)) return false;
    }
    return true;
}

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        // A memory file system where there is one: every input saves twice,
        // and a save syncs to disk.
        std::error_code error;
        const std::filesystem::path parent = std::filesystem::is_directory("/dev/shm", error)
                                                 ? std::filesystem::path("/dev/shm")
                                                 : std::filesystem::temp_directory_path();
        std::string pattern = (parent / "vevore-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

// Saves the loaded profile in one encoding, loads it back with the same
// settings and aborts when anything differs.
void CheckSavedAndLoadedAgain(CXmlProfile& loaded, const Contents& contents,
                              CXmlProfile::ENCODING encoding, const std::string& path) {
    if (loaded.Save(path.c_str(), encoding) != 1) std::abort();
    CXmlProfile again;
    again.m_bSkipDupKeys = loaded.m_bSkipDupKeys;
    if (again.Load(path.c_str(), CXmlProfile::ENCODING_AUTO) != 1) std::abort();
    if (!(Read(again) == contents)) std::abort();
    if (again.m_nBadKeys != 0 || again.m_nDupKeys != 0 || again.m_bDupSection != 0) std::abort();
}

// The check's list against the load's counters, and the finder of values
// against the check on the bytes a load reads as ANSI text.
void CheckProfileCheck(const CXmlProfile& loaded, const std::string& path,
                       CXmlProfile::ENCODING encoding, const std::uint8_t* data, std::size_t size) {
    std::int32_t repeatedKeys = 0, badKeys = 0, repeatedSections = 0;
    bool structuralStop = false;
    for (const vevore::ProfileSkip& skip : vevore::ListProfileSkips(loaded, path.c_str(), encoding)) {
        repeatedKeys += skip.kind == vevore::ProfileSkip::kRepeatedKey;
        badKeys += skip.kind == vevore::ProfileSkip::kKeyWithoutName;
        repeatedSections += skip.kind == vevore::ProfileSkip::kRepeatedSection;
        structuralStop = structuralStop || (skip.kind == vevore::ProfileSkip::kStopsEarly &&
                                            skip.stop != vevore::ProfileSkip::kZeroByte);
    }
    if (repeatedKeys != loaded.m_nDupKeys || badKeys != loaded.m_nBadKeys ||
        repeatedSections != loaded.m_bDupSection)
        std::abort();
    const bool marked = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    if (encoding == CXmlProfile::ENCODING_UNICODE || marked || repeatedSections != 0) return;
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(text.find('\0') == std::string::npos ? size : text.find('\0'));
    if (text.empty()) return;
    CXmlProfile fresh;
    fresh.m_bSkipDupKeys = loaded.m_bSkipDupKeys;
    if (vevore::FindValuePlace(fresh, text, "a", "b").stops_early != structuralStop) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The folder exists before the handler is registered, so that the
    // handler runs while the folder's path still does.
    static const bool registered = [] {
        Folder();
        return std::atexit(RemoveFolder) == 0;
    }();
    (void)registered;
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    const int encodingBits = options & 3;
    const auto encoding =
        static_cast<CXmlProfile::ENCODING>(encodingBits == 3 ? 0 : encodingBits);
    vevore::SelectCodePage((options & 4) != 0 ? 936 : 65001);

    const std::string input = (Folder() / "input.xml").string();
    const std::string output = (Folder() / "output.xml").string();
    WriteFile(input, data + 1, size - 1);

    CXmlProfile loaded;
    loaded.m_bSkipDupKeys = (options & 8) != 0 ? 0 : 1;
    const int result = loaded.Load(input.c_str(), encoding);
    if (result == 1 && loaded.m_bDupSection != 0) std::abort();
    if (loaded.m_nDupKeys < 0 || loaded.m_nBadKeys < 0) std::abort();

    const Contents contents = Read(loaded);

    // The streaming load and a walk over the parser's tree agree, read-only
    // values included as stored.
    CXmlProfile reference;
    reference.m_bSkipDupKeys = loaded.m_bSkipDupKeys;
    if (profile_reference::Load(reference, input.c_str(), encoding) != result) std::abort();
    if (!(Read(reference) == contents)) std::abort();
    if (reference.m_nDupKeys != loaded.m_nDupKeys || reference.m_nBadKeys != loaded.m_nBadKeys ||
        reference.m_bDupSection != loaded.m_bDupSection)
        std::abort();
    if (!SameReadOnlyValues(reference, loaded)) std::abort();
    CheckProfileCheck(loaded, input, encoding, data + 1, size - 1);
    const bool survivesUtf16 = SurvivesUtf16(contents);
    // In a double-byte code page only well-formed text is expected back: a
    // lone lead byte pairs with whatever byte the file puts after it.
    if ((options & 4) == 0 || survivesUtf16)
        CheckSavedAndLoadedAgain(loaded, contents, CXmlProfile::ENCODING_ANSI, output);
    if (survivesUtf16)
        CheckSavedAndLoadedAgain(loaded, contents, CXmlProfile::ENCODING_UNICODE, output);
    return 0;
}

// The INI reader and LoadInitMem on arbitrary bytes. Nothing may crash or
// read past the text (the sanitizers watch), the reader must keep its
// promises (no zero byte in a view, no empty section name), and the profile
// that LoadInitMem builds through its index must equal the one that plain
// SetKey calls build from the same entries. LoadIni reads a file through a
// buffer cut where sections start, so the same text is also stored from a
// file through a buffer of 16 to 128 bytes, and must give the same profile.
//
// Input: one option byte, then the text. Option bits 0-2 pick the code page
// (UTF-8, 1252, 936, 932, 949, 950); bit 3 sets a value limit of 2; bits 4-6
// pick the buffer's size.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <vevore/vevore.h>

#include "base/codepage.h"
#include "platform/platform.h"
#include "formats/ini_reader.h"
#include "formats/ini_store.h"

namespace {

struct Entry {
    std::string section, key, value;
};

// Copies what the reader passes on and checks its promises.
class Recorder : public vevore::IniVisitor {
public:
    void OnSection(std::string_view name) override {
        if (name.empty() || name.find('\0') != std::string_view::npos) std::abort();
        section_.assign(name);
    }
    void OnEntry(std::string_view key, std::string_view value) override {
        if (section_.empty()) std::abort();  // an entry outside a named section
        if (key.find('\0') != std::string_view::npos || value.find('\0') != std::string_view::npos) {
            std::abort();
        }
        entries.push_back({section_, std::string(key), std::string(value)});
    }
    std::vector<Entry> entries;

private:
    std::string section_;
};

std::string Dump(const CXmlProfile& profile) {
    std::string out;
    for (auto* node = profile.m_Sections.m_pHead->m_pNext; node->m_pData != nullptr;
         node = node->m_pNext) {
        out += '[' + node->m_pData->m_strName + "]\n";
        for (auto* key = node->m_pData->m_Keys.m_pHead->m_pNext; key->m_pData != nullptr;
             key = key->m_pNext) {
            out += key->m_pData->m_strName + '=' + key->m_pData->m_strValue + '\n';
        }
    }
    return out;
}

// The profile StoreIniFile stores from a file holding text, read through a
// buffer of pieceBytes.
std::string DumpStoredFromFile(const std::string& text, std::int32_t limit, std::size_t pieceBytes) {
    static const std::string path = "/tmp/vevore-ini-fuzz-" + std::to_string(getpid()) + ".ini";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    std::uint64_t size = 0;
    const vevore::platform::FileHandle file = vevore::platform::OpenExisting(path.c_str(), &size);
    if (!vevore::platform::IsValid(file) || size != text.size()) std::abort();
    CXmlProfile profile;
    profile.m_nMaxValueLen = limit;
    std::size_t bytesRead = 0;
    const bool stored = vevore::StoreIniFile(profile, file, size, &bytesRead, pieceBytes);
    vevore::platform::CloseFile(file);
    std::remove(path.c_str());
    if (!stored || bytesRead != text.size()) std::abort();
    return Dump(profile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const unsigned int kCodePages[] = {65001, 1252, 936, 932, 949, 950, 65001, 936};
    vevore::SelectCodePage(kCodePages[data[0] & 7]);
    const std::int32_t limit = (data[0] & 8) != 0 ? 2 : 0;
    // An exact-size copy, so that any read past the text is caught.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    Recorder recorder;
    vevore::ReadIni(text, recorder);

    CXmlProfile indexed;
    indexed.m_nMaxValueLen = limit;
    const int result = indexed.LoadInitMem(text);
    if (result != (text.empty() ? 0 : 1)) std::abort();

    CXmlProfile plain;
    plain.m_nMaxValueLen = limit;
    for (const Entry& entry : recorder.entries) {
        plain.SetKey(entry.section.c_str(), entry.key.c_str(), entry.value.c_str(), 0);
    }
    if (Dump(indexed) != Dump(plain)) std::abort();

    const std::size_t pieceBytes = 16 + 16 * ((data[0] >> 4) & 7);
    if (DumpStoredFromFile(text, limit, pieceBytes) != Dump(indexed)) std::abort();
    return 0;
}

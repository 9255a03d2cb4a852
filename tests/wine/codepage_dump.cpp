// Writes how the Windows build converts every character of a code page, for
// maintainer/gen_codepage_tables.py, which keeps what differs from glibc as the
// Linux build's overrides and as test data. Run under wine:
//   codepage_dump.exe CODEPAGE OUTPUT
// OUTPUT holds, in hexadecimal, one line per case:
//   leads B-B ...    the lead-byte ranges the system reports (GetCPInfo)
//   A UNIT BYTES     Utf16ToAnsi of one UTF-16 unit (every unit but surrogates)
//   W BYTES UNITS    AnsiToUtf16 of one byte, and of every lead byte of the
//                    library's stepping followed by each of the 256 bytes
// Exit code 0 when everything was written.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/codepage.h"
#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace {

void WriteHexBytes(std::FILE* out, const std::string& bytes) {
    for (char c : bytes) std::fprintf(out, "%02X", static_cast<unsigned char>(c));
}

void WriteLeads(std::FILE* out, unsigned int codepage) {
    CPINFO info{};
    std::fprintf(out, "leads");
    if (GetCPInfo(codepage, &info)) {
        for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
            std::fprintf(out, " %02X-%02X", info.LeadByte[i], info.LeadByte[i + 1]);
        }
    }
    std::fprintf(out, "\n");
}

void WriteToAnsi(std::FILE* out) {
    for (unsigned int unit = 0; unit <= 0xFFFF; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF) continue;
        const std::u16string text(1, static_cast<char16_t>(unit));
        std::fprintf(out, "A %04X ", unit);
        WriteHexBytes(out, vevore::platform::Utf16ToAnsi(text));
        std::fprintf(out, "\n");
    }
}

void WriteToUnicode(std::FILE* out, const std::string& bytes) {
    std::fprintf(out, "W ");
    WriteHexBytes(out, bytes);
    for (char16_t unit : vevore::platform::AnsiToUtf16(bytes)) {
        std::fprintf(out, " %04X", static_cast<unsigned int>(unit));
    }
    std::fprintf(out, "\n");
}

bool IsLibraryLead(unsigned char byte) {
    const char pair[2] = {static_cast<char>(byte), 'A'};
    return vevore::CharLength(std::string_view(pair, 2), 0) == 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: codepage_dump CODEPAGE OUTPUT\n");
        return 2;
    }
    const unsigned int codepage = static_cast<unsigned int>(std::strtoul(argv[1], nullptr, 10));
    if (!vevore::SelectCodePage(codepage)) return 1;
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) return 1;
    std::fprintf(out, "codepage %u\n", codepage);
    WriteLeads(out, codepage);
    WriteToAnsi(out);
    for (unsigned int first = 0; first < 256; ++first) {
        WriteToUnicode(out, std::string(1, static_cast<char>(first)));
    }
    for (unsigned int lead = 0; lead < 256; ++lead) {
        if (!IsLibraryLead(static_cast<unsigned char>(lead))) continue;
        for (unsigned int trail = 0; trail < 256; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            WriteToUnicode(out, std::string(pair, 2));
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

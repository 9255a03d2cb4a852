// The record of how the Windows build converts a code page where glibc's
// iconv differs (tests/data/codepage/<cp>.txt, written by
// maintainer/gen_codepage_tables.py), as the tests read it.
#ifndef VEVORE_TESTS_CODEPAGE_RECORD_H
#define VEVORE_TESTS_CODEPAGE_RECORD_H

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/codepage.h"

namespace vevore_test {

constexpr unsigned int kNoCharacter = 0xFFFF;

struct RecordedRun {
    unsigned int first;
    unsigned int last;
    unsigned int to;  // for first; counts up along the run, but kNoCharacter
};

struct Record {
    std::vector<std::pair<unsigned int, unsigned int>> leads;  // inclusive ranges
    std::uint64_t toAnsiDigest = 0;
    std::uint64_t toUtf16Digest = 0;
    std::vector<RecordedRun> toAnsi;
    std::vector<RecordedRun> toUtf16;
};

// Hexadecimal; "?" for the byte of "?", "-" for no character.
inline unsigned int Hex(const std::string& text) {
    if (text == "?") return 0x3F;
    if (text == "-") return kNoCharacter;
    return static_cast<unsigned int>(std::stoul(text, nullptr, 16));
}

// "FIRST" or "FIRST-LAST", then the value.
inline RecordedRun ParseRun(const std::string& keys, const std::string& value) {
    const std::size_t dash = keys.find('-');
    const unsigned int first = Hex(keys.substr(0, dash));
    const unsigned int last = dash == std::string::npos ? first : Hex(keys.substr(dash + 1));
    return {first, last, Hex(value)};
}

inline bool ReadRecord(unsigned int codepage, Record* record) {
    std::ifstream in(std::string(VEVORE_TEST_DATA_DIR) + "/codepage/" +
                     std::to_string(codepage) + ".txt");
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream stream(line);
        std::vector<std::string> fields;
        for (std::string field; stream >> field;) fields.push_back(field);
        if (fields.empty()) continue;
        if (fields[0] == "leads") {
            for (std::size_t i = 1; i < fields.size(); ++i) {
                const RecordedRun range = ParseRun(fields[i], "0");
                record->leads.push_back({range.first, range.last});
            }
        } else if (fields[0] == "digest" && fields.size() >= 3) {
            std::uint64_t& digest =
                fields[1] == "to-ansi" ? record->toAnsiDigest : record->toUtf16Digest;
            digest = std::stoull(fields[2], nullptr, 16);
        } else if (fields[0] == "to-ansi" && fields.size() >= 3) {
            record->toAnsi.push_back(ParseRun(fields[1], fields[2]));
        } else if (fields[0] == "to-utf16" && fields.size() >= 3) {
            record->toUtf16.push_back(ParseRun(fields[1], fields[2]));
        }
    }
    return true;
}

// The recorded value of a key (a unit, or a character: one byte, or
// lead << 8 | trail), if the record has one.
inline bool FindRecorded(const std::vector<RecordedRun>& runs, unsigned int key,
                         unsigned int* value) {
    for (const RecordedRun& run : runs) {
        if (key < run.first || key > run.last) continue;
        *value = run.to == kNoCharacter ? kNoCharacter : run.to + (key - run.first);
        return true;
    }
    return false;
}

// The bytes of a character of the record's keys: one byte, or
// lead << 8 | trail.
inline std::string CharacterBytes(unsigned int character) {
    std::string bytes;
    if (character > 0xFF) bytes.push_back(static_cast<char>(character >> 8));
    bytes.push_back(static_cast<char>(character & 0xFF));
    return bytes;
}

// Whether the selected code page steps over byte and the byte after it as
// one character.
inline bool IsLeadByte(unsigned int byte) {
    return vevore::CharLength(CharacterBytes(byte << 8 | 'A'), 0) == 2;
}

}  // namespace vevore_test

#endif

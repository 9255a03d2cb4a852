// The save's quick entry path against the full rules, and SaveIni's bytes
// against one WriteString per line for random profiles.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vevore/vevore.h>

#include "runtime/utf16_round_trip.h"
#include "formats/ini_line_rules.h"
#include "formats/ini_plain_entry.h"
#include "tests/code_page_scope.h"
#include "tests/line_by_line_reference.h"
#include "tests/scratch_files.h"

namespace {

using vevore_test::ReadFileBytes;
using vevore_test::ScratchFolder;
using vevore_test::WriteFileBytes;

// The bytes the quick path and the rules look at, ordinary and not.
const char kSpecial[] = {' ', '=', '[', ';', '\r', '\n', '\0', '\t', '\v', '\f', '\x1a', '\x1f', '\x7f',
                         '\x80', '\x81', '\xA9', '\xE0', '\xFF', '~', ']'};

// Gives 1 to maxLength bytes, never an empty text. About one byte in six comes from kSpecial, the
// rest from '0' to 'z', a range that itself holds "=", ";", "[" and "]".
std::string RandomText(std::mt19937& random, std::size_t maxLength) {
    std::string text(1 + random() % maxLength, 'a');
    for (char& c : text) {
        c = random() % 6 == 0 ? kSpecial[random() % sizeof kSpecial]
                              : static_cast<char>('0' + random() % 75);
    }
    // Some texts live on the heap although they are short.
    if (random() % 4 == 0) text.reserve(64);
    return text;
}

bool AllPlainBytes(const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

TEST(IniPlainEntry, TakesOnlyWhatTheRulesPassAndWritesTheLine) {
    for (unsigned int codepage : {65001u, 932u, 1252u}) {
        vevore_test::CodePageScope scope(codepage);
        ASSERT_TRUE(scope.Selected());
        std::mt19937 random(codepage);
        int taken = 0;
        int left = 0;
        for (int i = 0; i < 100000; ++i) {
            const std::string name = RandomText(random, 20);
            const std::string value = RandomText(random, 20);
            const std::string line = name + "=" + value + "\r\n";
            // Room for the line, for the slack PutPlainEntry may overwrite behind it, and for 8
            // guard bytes that must stay '#'.
            std::string out(line.size() + vevore::kPlainEntrySlack + 8, '#');
            const std::size_t length = vevore::PutPlainEntry(&out[0], name, value);
            // PutPlainEntry is not told the encoding of the save, so an entry it takes has to pass
            // the line rules and also survive the way through UTF-16.
            const bool passes = vevore::IniEntryCanHold(name, value) &&
                                vevore::ComesBackFromUtf16(name) && vevore::ComesBackFromUtf16(value);
            const std::string where = std::to_string(codepage) + " [" + name + "] [" + value + "]";
            if (length == 0) {
                // Left to the full rules: only what the quick path cannot
                // prove, never a short entry of plain bytes that passes.
                EXPECT_FALSE(passes && name.size() <= 16 && value.size() <= 16 &&
                             AllPlainBytes(name) && AllPlainBytes(value))
                    << where;
                ++left;
                continue;
            }
            ++taken;
            // The strict direction: an entry the quick path takes must pass the full rules, while
            // one it leaves may pass them or not.
            ASSERT_TRUE(passes) << where;
            ASSERT_EQ(length, line.size()) << where;
            EXPECT_EQ(out.substr(0, length), line) << where;
            // For "k" and "v" the line is 5 bytes long. What follows it within the slack may hold
            // anything, but from 5 + kPlainEntrySlack on nothing may have been written.
            EXPECT_EQ(out.substr(length + vevore::kPlainEntrySlack), std::string(8, '#')) << where;
        }
        // Both outcomes must be common among the 100000 entries, or the checks of one branch would
        // pass without having tested much.
        EXPECT_GT(taken, 5000) << codepage;
        EXPECT_GT(left, 5000) << codepage;
    }
}

using vevore_test::LineProbe;
using vevore_test::WriteLineByLine;

// Stricter than an ANSI save needs, so an entry that passes here is refused by neither encoding.
bool HoldsInBothEncodings(const std::string& section, const std::string& name,
                          const std::string& value) {
    return !vevore::WhyIniCannotHold(section, name, value) && vevore::ComesBackFromUtf16(section) &&
           vevore::ComesBackFromUtf16(name) && vevore::ComesBackFromUtf16(value);
}

// A random profile: sections with keys of every length class (short, past
// 16 bytes, past a block), some with empty values, in a third of the
// profiles one entry the rules refuse.
void FillRandom(std::mt19937& random, CXmlProfile& profile) {
    const int sections = 1 + static_cast<int>(random() % 4);
    const bool withRefused = random() % 3 == 0;
    for (int s = 0; s < sections; ++s) {
        std::string section = "S" + std::to_string(random() % 1000);
        if (random() % 4 == 0) {
            const std::string text = RandomText(random, 10);
            // Tried with a harmless key and value, so only the section can fail. A section that
            // fails keeps its "S" name, as otherwise every entry in it would be refused.
            if (HoldsInBothEncodings(text, "k", "v")) section = text;
        }
        const int keys = static_cast<int>(random() % 1500);
        // -1 matches no key, and neither does a draw equal to keys. The + 1 also keeps the
        // remainder from dividing by zero when there are no keys.
        const int refusedAt = withRefused ? static_cast<int>(random() % (keys + 1)) : -1;
        for (int k = 0; k < keys; ++k) {
            std::string name = random() % 3 == 0 ? "key" : RandomText(random, 24);
            name += std::to_string(k);  // one key per name
            std::string value = random() % 2 == 0 ? "v " + std::to_string(random()) : RandomText(random, 30);
            if (random() % 500 == 0) value = std::string(3000 + random() % 6000, 'x');
            // The entry at refusedAt merely skips this filter and may still pass the rules, so
            // whether a profile is refused is left to LinesOf to find out.
            if (k != refusedAt && !HoldsInBothEncodings(section, name, value)) continue;
            profile.SetKey(section.c_str(), name.c_str(), value.c_str(), 0);
            if (random() % 100 == 0) {
                // SetKey deletes for an empty value; a record may hold one.
                profile.FindKey(section.c_str(), name.c_str())->m_pData->m_strValue.clear();
            }
        }
    }
}

// The lines a write per key gives, or false when the rules refuse one.
bool LinesOf(const CXmlProfile& profile, bool unicode, std::vector<std::string>* lines) {
    bool first = true;
    // The list ends at a node without data, not at a null pointer.
    for (auto* s = profile.m_Sections.First(); s->m_pData != nullptr; s = s->m_pNext) {
        const std::string& section = s->m_pData->m_strName;
        bool header = true;
        for (auto* k = s->m_pData->m_Keys.First(); k->m_pData != nullptr; k = k->m_pNext) {
            const std::string& name = k->m_pData->m_strName;
            const std::string& value = k->m_pData->m_strValue;
            // Entries with an empty name or value are passed over before the rules are asked, so
            // they neither appear in the file nor cause a refusal. A section with no other entries
            // gets no header.
            if (name.empty() || value.empty()) continue;
            if (vevore::WhyIniCannotHold(section, name, value) ||
                (unicode && !(vevore::ComesBackFromUtf16(section) && vevore::ComesBackFromUtf16(name) &&
                              vevore::ComesBackFromUtf16(value)))) {
                // The lines gathered so far stay in the vector, so it is of use only when the
                // result is true.
                return false;
            }
            // A header goes into one write with its section's first entry, and a blank line parts
            // it from the section before. A with a=1 and b=2, then B with c=3, gives
            // "[A]\r\na=1\r\n", "b=2\r\n" and "\r\n[B]\r\nc=3\r\n".
            std::string line = header ? (first ? "[" : "\r\n[") + section + "]\r\n" : "";
            lines->push_back(line + name + "=" + value + "\r\n");
            header = false;
            first = false;
        }
    }
    return true;
}

TEST(IniPlainEntry, SaveIniWritesWhatAWritePerLineWrites) {
    ScratchFolder folder;
    const std::string path = folder.File("out.ini");
    const std::string reference = folder.File("ref.ini");
    vevore_test::CodePageScope scope(932);
    ASSERT_TRUE(scope.Selected());
    std::mt19937 random(7);
    int saved = 0;
    int refused = 0;
    for (int round = 0; round < 60; ++round) {
        for (CXmlProfile::ENCODING encoding :
             {CXmlProfile::ENCODING_ANSI, CXmlProfile::ENCODING_UNICODE}) {
            const std::string where = "round " + std::to_string(round) + " encoding " +
                                      std::to_string(encoding);
            CXmlProfile profile;
            FillRandom(random, profile);
            std::vector<std::string> lines;
            const bool holds = LinesOf(profile, encoding == CXmlProfile::ENCODING_UNICODE, &lines);
            // Known content from before the save, so that a refused save can be seen to leave the
            // file as it was.
            WriteFileBytes(path, "former");
            const int result = profile.SaveIni(path.c_str(), encoding);
            if (!holds) {
                ++refused;
                EXPECT_EQ(result, 0) << where;
                EXPECT_EQ(ReadFileBytes(path), "former") << where;
                continue;
            }
            ++saved;
            LineProbe probe;
            std::string written;
            // A fatal failure inside a helper ends only the helper. The macro ends the test as
            // well, before the bytes are compared with an incomplete reference.
            ASSERT_NO_FATAL_FAILURE(WriteLineByLine(probe, reference, lines, encoding, &written))
                << where;
            // A profile with no lines to write also gives 0, yet its file must match the
            // reference, whereas a refused save leaves "former" in place.
            EXPECT_EQ(result, lines.empty() ? 0 : 1) << where;
            ASSERT_EQ(ReadFileBytes(path), written) << where;
            // The buffer size kept in the profile must also come out as it does after separate
            // writes.
            EXPECT_EQ(profile.m_nWriteBufSize, probe.m_nWriteBufSize) << where;
        }
    }
    // Of the 120 saves enough must end each way for both branches to count.
    EXPECT_GT(saved, 30);
    EXPECT_GT(refused, 10);
}

}  // namespace

// The lookups' inline parts against the plain forms: the short-name verdict
// against EqualsNoCase, the name's length against strlen, and the walk
// against a walk of the ring with EqualsNoCase, on random names of 0 to 40
// bytes mixing ASCII, UTF-8 and double-byte characters in their case
// variants.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "base/ascii_compare.h"
#include "base/codepage.h"
#include "tests/code_page_scope.h"
#include <vevore/vevore.h>

namespace {

using vevore::ascii::ShortNameVerdict;
using vevore::ascii::Verdict;

// Pieces of names: ASCII on both sides of the letters' ranges; UTF-8 that
// folds (to ASCII too: KELVIN SIGN, LONG S), invalid and lone bytes;
// double-byte characters whose trail byte is an ASCII letter, which must
// never fold, and a lead byte that may end up alone.
const char* const kPieces[] = {
    "A", "a", "Z", "z", "@", "[", "`", "{", "0", "_", " ", "K", "k", "S", "s", "ey",
    "\xC3\xA9", "\xC3\x89", "\xE2\x84\xAA", "\xC5\xBF", "\xFF", "\x80",
    "\x81\x41", "\x81\x61", "\xB0\xA1", "\x81",
};

std::string RandomName(std::mt19937& random, bool asciiOnly) {
    const std::size_t target = random() % 41;
    const std::size_t pieces = asciiOnly ? 16 : sizeof kPieces / sizeof kPieces[0];
    std::string name;
    while (name.size() < target) name += kPieces[random() % pieces];
    return name.substr(0, target);
}

// The name again with the case bit of some ASCII bytes flipped (letters
// and others, trail bytes included), sometimes lengthened or cut.
std::string Variant(std::mt19937& random, std::string name) {
    for (char& c : name) {
        // A space stays: flipped, it would end the C string.
        if (static_cast<unsigned char>(c) < 0x80 && c != ' ' && random() % 3 == 0) {
            c = static_cast<char>(c ^ 0x20);
        }
    }
    switch (random() % 8) {
        case 0: name += kPieces[random() % 4]; break;
        case 1: if (!name.empty()) name.pop_back(); break;
        default: break;
    }
    return name;
}

const unsigned int kCodePages[] = {65001u, 936u, 932u, 949u, 950u, 1252u};

TEST(LookupWalk, ShortNameVerdictAgreesWithEqualsNoCase) {
    for (unsigned int codepage : kCodePages) {
        vevore_test::CodePageScope scope(codepage);
        ASSERT_TRUE(scope.Selected());
        std::mt19937 random(codepage);
        for (int i = 0; i < 40000; ++i) {
            const std::string b = RandomName(random, i % 4 == 0).substr(0, random() % 9);
            const std::string a = random() % 4 == 0 ? RandomName(random, false) : Variant(random, b);
            const Verdict verdict = ShortNameVerdict(a, b);
            if (verdict == Verdict::kUndecided) continue;
            ASSERT_EQ(verdict == Verdict::kEqual, vevore::EqualsNoCase(a, b))
                << codepage << ": '" << a << "' / '" << b << "'";
        }
    }
}

// The fast path has to settle what it is for: short ASCII names, against
// stored names of any length.
TEST(LookupWalk, ShortNameVerdictSettlesAsciiNames) {
    const struct {
        const char* stored;
        const char* name;
        Verdict verdict;
    } cases[] = {
        {"", "a", Verdict::kDifferent},
        {"K", "k", Verdict::kEqual},
        {"aB", "Ab", Verdict::kEqual},
        {"abc", "abd", Verdict::kDifferent},
        {"a@c", "a`c", Verdict::kDifferent},  // '@' ^ '`' is the case bit
        {"Width", "wIDTH", Verdict::kEqual},
        {"Widt", "Width", Verdict::kDifferent},
        {"Width", "Widt", Verdict::kDifferent},
        {"Key00000", "kEY00000", Verdict::kEqual},
        {"Key00000", "Key00001", Verdict::kDifferent},
        {"Key0000[", "Key0000{", Verdict::kDifferent},
        {"Key000001", "Key00000", Verdict::kDifferent},
        {"Settings.Window", "settings", Verdict::kDifferent},
        {"K\xC3\xA9y", "k\xC3\x89Y", Verdict::kUndecided},
        {"\xE2\x84\xAA" "ey", "key", Verdict::kUndecided},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortNameVerdict(c.stored, c.name), c.verdict) << c.stored << " / " << c.name;
    }
}

// Every start in an aligned word and lengths 0 to 40, amid bytes of every
// value (zeros too) before the start and past the terminator.
TEST(LookupWalk, TerminatedLengthIsStrlen) {
    std::mt19937 random(7);
    alignas(8) char buffer[64];
    for (int round = 0; round < 20; ++round) {
        for (std::size_t start = 0; start < 8; ++start) {
            for (std::size_t length = 0; length <= 40; ++length) {
                for (char& c : buffer) c = static_cast<char>(random() % 4 == 0 ? 0 : random());
                for (std::size_t i = 0; i < length; ++i) {
                    buffer[start + i] = static_cast<char>(1 + random() % 255);
                }
                buffer[start + length] = '\0';
                ASSERT_EQ(vevore::ascii::TerminatedLength(buffer + start), length) << start;
            }
        }
    }
}

#if defined(__unix__)
// Names that end at the last bytes of a page followed by one that cannot be
// read: the one-word read near a page's end must not touch the next page.
TEST(LookupWalk, TerminatedLengthStopsAtAPageEnd) {
    const long pageSize = sysconf(_SC_PAGESIZE);
    ASSERT_GE(pageSize, 4096);
    void* mapped = mmap(nullptr, 2 * pageSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* const pageEnd = static_cast<char*>(mapped) + pageSize;
    ASSERT_EQ(mprotect(pageEnd, pageSize, PROT_NONE), 0);
    std::mt19937 random(11);
    for (std::size_t gap = 1; gap <= 16; ++gap) {  // bytes from the terminator to the page end
        for (std::size_t length = 0; length <= 24; ++length) {
            char* const text = pageEnd - gap - length;
            for (std::size_t i = 0; i < length; ++i) {
                text[i] = static_cast<char>(1 + random() % 255);
            }
            text[length] = '\0';
            ASSERT_EQ(vevore::ascii::TerminatedLength(text), length) << gap;
        }
    }
    munmap(mapped, 2 * pageSize);
}
#endif

template <class Node>
Node* PlainFind(Node* first, const std::string& name) {
    if (name.empty()) return nullptr;
    for (Node* node = first; node != nullptr && node->m_pData != nullptr; node = node->m_pNext) {
        if (vevore::EqualsNoCase(node->m_pData->m_strName, name)) return node;
    }
    return nullptr;
}

// Records added straight to the rings, as a host may: names that fold
// alike stand side by side, so the first in list order has to win.
TEST(LookupWalk, LookupsFindWhatAPlainWalkFinds) {
    for (unsigned int codepage : {65001u, 936u}) {
        vevore_test::CodePageScope scope(codepage);
        ASSERT_TRUE(scope.Selected());
        std::mt19937 random(codepage + 1);
        for (int round = 0; round < 20; ++round) {
            CXmlProfile profile;
            std::vector<std::string> sectionNames;
            std::vector<std::string> names;
            for (int s = 0; s < 4; ++s) {
                auto* section = new CXmlProfileSection;
                section->m_strName = s % 2 == 0 ? RandomName(random, true) : Variant(random, "Settings");
                sectionNames.push_back(section->m_strName);
                names.push_back(section->m_strName);
                profile.m_Sections.AddTail(section);
                for (int k = 0; k < 30; ++k) {
                    std::string name = k % 5 == 4 && !names.empty() ? Variant(random, names.back())
                                                                    : RandomName(random, k % 2 == 0);
                    names.push_back(name);
                    section->m_Keys.AddTail(
                        new CXmlProfileKey(name.c_str(), std::to_string(k).c_str(), 0));
                }
            }
            for (int q = 0; q < 300; ++q) {
                const std::string sectionName = random() % 8 == 0 ? RandomName(random, false)
                                                : Variant(random, sectionNames[random() % 4]);
                const std::string key = random() % 4 == 0 ? RandomName(random, false)
                                                          : Variant(random, names[random() % names.size()]);
                CXmlProfile::SectionNode* section = PlainFind(profile.m_Sections.First(), sectionName);
                ASSERT_EQ(profile.FindSection(sectionName.c_str()), section) << sectionName;
                CXmlProfile::KeyNode* expected =
                    section == nullptr ? nullptr : PlainFind(section->m_pData->m_Keys.First(), key);
                ASSERT_EQ(profile.FindKey(section, key.c_str()), expected) << sectionName << " / " << key;
                ASSERT_EQ(profile.FindKey(sectionName.c_str(), key.c_str()), expected);
                ASSERT_EQ(profile.GetKey(sectionName.c_str(), key.c_str(), "none"),
                          expected == nullptr ? "none" : expected->m_pData->m_strValue);
            }
        }
    }
}

}  // namespace

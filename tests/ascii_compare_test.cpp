// The inline ASCII verdict of the lookups against the plain forms: a byte
// by byte lowercase comparison for ASCII names, EqualsNoCase in every code
// page for the rest, and FindKey against a walk with EqualsNoCase.
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "base/ascii_compare.h"
#include "base/codepage.h"
#include "tests/code_page_scope.h"
#include <vevore/vevore.h>

namespace {

using vevore::ascii::QuickAsciiVerdict;
using vevore::ascii::Verdict;

bool PlainAsciiEqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (vevore::ascii::Lower(static_cast<unsigned char>(a[i])) !=
            vevore::ascii::Lower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Bytes on both sides of the letters' ranges, where a word trick errs first.
const char kAlphabet[] = "@AZ[`az{09_ \x7f" "Kk";

std::string RandomName(std::mt19937& random, bool withHighBytes) {
    std::string name(random() % 20, ' ');
    for (char& c : name) c = kAlphabet[random() % (sizeof kAlphabet - 1)];
    if (withHighBytes && !name.empty() && random() % 2 == 0) {
        name[random() % name.size()] = static_cast<char>(0x80 + random() % 0x80);
    }
    return name;
}

// A partner that often differs only in the case of some bytes (the bytes
// that are no letters get their case bit flipped too).
std::string Partner(std::mt19937& random, const std::string& name) {
    std::string other = name;
    for (char& c : other) {
        if (random() % 3 == 0 && static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(c ^ 0x20);
    }
    if (random() % 8 == 0) other.push_back('a');
    return other;
}

TEST(AsciiCompare, VerdictAgreesWithBytewiseLowercaseOnAsciiNames) {
    std::mt19937 random(11);
    for (int i = 0; i < 200000; ++i) {
        const std::string a = RandomName(random, false);
        const std::string b = Partner(random, a);
        const Verdict verdict = QuickAsciiVerdict(a, b);
        ASSERT_NE(verdict, Verdict::kUndecided) << a << " / " << b;
        ASSERT_EQ(verdict == Verdict::kEqual, PlainAsciiEqualsNoCase(a, b)) << a << " / " << b;
    }
}

TEST(AsciiCompare, DecidedVerdictsAgreeWithEqualsNoCaseInEveryCodePage) {
    for (unsigned int codepage : {65001u, 936u, 932u, 949u, 950u, 1252u}) {
        vevore_test::CodePageScope scope(codepage);
        ASSERT_TRUE(scope.Selected());
        std::mt19937 random(codepage);
        for (int i = 0; i < 20000; ++i) {
            const std::string a = RandomName(random, true);
            const std::string b = Partner(random, a);
            const Verdict verdict = QuickAsciiVerdict(a, b);
            if (verdict == Verdict::kUndecided) continue;
            ASSERT_EQ(verdict == Verdict::kEqual, vevore::EqualsNoCase(a, b))
                << codepage << ": " << a << " / " << b;
        }
    }
}

TEST(AsciiCompare, FindKeyFindsWhatAWalkWithEqualsNoCaseFinds) {
    vevore_test::CodePageScope scope(65001);
    CXmlProfile profile;
    const char* names[] = {"Key", "key[", "KEY@", "k\xC3\xA9y", "K\xC3\x89Y2", ("\xE2\x84\xAA" "ey"), "key"};
    for (const char* name : names) profile.SetKey("S", name, name, 0);
    const char* queries[] = {"kEY", "KEY{", "key`", "K\xC3\x89Y", "k\xC3\xA9y2", "key", "KEY[", "x"};
    CXmlProfile::SectionNode* section = profile.FindSection("s");
    ASSERT_NE(section, nullptr);
    for (const char* query : queries) {
        CXmlProfile::KeyNode* walked = nullptr;
        for (CXmlProfile::KeyNode* node = section->m_pData->m_Keys.First();
             node != nullptr && node->m_pData != nullptr; node = node->m_pNext) {
            if (vevore::EqualsNoCase(node->m_pData->m_strName, query)) {
                walked = node;
                break;
            }
        }
        EXPECT_EQ(profile.FindKey(section, query), walked) << query;
    }
}

}  // namespace

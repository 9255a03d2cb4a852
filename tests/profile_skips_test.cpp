// ListProfileSkips: what a Load of an XML profile skips, line by line, and
// that it lists exactly what Load's counters count.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <vevore/vevore.h>

#include "persist/profile_skips.h"
#include "tests/scratch_files.h"

namespace {

using vevore::ProfileSkip;

// Turns each skip into one string, such as "4 repeated key [a] X", so that a single comparison
// covers line, kind, section and key. A skip without section and key ends in "[] ".
std::vector<std::string> Describe(const std::vector<ProfileSkip>& skips) {
    // Indexed by the value of skip.kind, so the texts must stay in the order of ProfileSkip's
    // enumerators, and a new kind needs its text here.
    static const char* const kKinds[] = {"repeated section", "no name or value", "repeated key",
                                         "truncated"};
    std::vector<std::string> out;
    for (const ProfileSkip& skip : skips) {
        out.push_back(std::to_string(skip.line) + " " + kKinds[skip.kind] + " [" + skip.section +
                      "] " + skip.key);
    }
    return out;
}

class ProfileSkips : public ::testing::Test {
protected:
    // Overwrites p.xml and uses a new profile on each call, so a test can list several texts one
    // after another.
    std::vector<std::string> List(const std::string& text) {
        const std::string path = folder_.File("p.xml");
        vevore_test::WriteFileBytes(path, text);
        CXmlProfile profile;
        return Describe(vevore::ListProfileSkips(profile, path.c_str(), CXmlProfile::ENCODING_AUTO));
    }
    vevore_test::ScratchFolder folder_;
};

TEST_F(ProfileSkips, EachWithItsLine) {
    EXPECT_EQ(List("<profile>\r\n<section name=\"a\">\r\n  <key name=\"x\" value=\"1\"/>\r\n"
                   "  <key name=\"X\" value=\"2\"/>\n  <key name=\"\" value=\"3\"/>\r"
                   "  <key value=\"4\"/>\n</section>\n<section name=\"b\"/>\n"
                   "<section name=\"A\">\n<key name=\"y\" value=\"1\"/></section>\n</profile>\n"),
              (std::vector<std::string>{"4 repeated key [a] X", "5 no name or value [a] ",
                                        "6 no name or value [a] ", "9 repeated section [A] "}));
    EXPECT_EQ(List("<?xml version=\"1.0\"?>\n<profile/>\n"), std::vector<std::string>{});
    // A missing line end after the last tag does not count as truncation.
    EXPECT_EQ(List("<profile>\n<section name=\"a\"><key name=\"x\" value=\"1\"/></section>\n</profile>"),
              std::vector<std::string>{});
}

TEST_F(ProfileSkips, AFileCutShort) {
    const std::string whole =
        "<profile>\n<section name=\"a\">\n<key name=\"x\" value=\"1\"/>\n</section>\n</profile>\n";
    for (std::size_t cut : {whole.find("</profile>"), whole.find("</section>"),
                            whole.find("value="), whole.find("<key")}) {
        const std::vector<std::string> skips = List(whole.substr(0, cut));
        ASSERT_EQ(skips.size(), 1u) << cut;
        // The whole text has five lines, so the line number is one digit and substr(1) drops it;
        // only the kind and the empty names are compared.
        EXPECT_EQ(skips[0].substr(1), " truncated [] ") << cut;
    }
}

// The counts of what it lists are Load's counters, on random documents.
TEST_F(ProfileSkips, ListsWhatLoadCounts) {
    static const char* const kPieces[] = {
        "<section name=\"a\">", "<section name=\"A\">", "<section name=\"b\">", "<section>",
        "</section>", "<key name=\"x\" value=\"1\"/>", "<key name=\"X\" value=\"2\"/>",
        "<key name=\"y\" value=\"\"/>", "<key value=\"v\"/>", "<key name=\"&amp;\" value=\"1\"/>",
        "<key name=\"&#38;\" value=\"2\"/>", "<other name=\"x\" value=\"1\"/>", "\n", "\r\n", "<!-- c -->",
        "<key name=\"z\" value=\"1\">", "</key>"};
    // The fixed seed and the plain modulo give the same 500 documents on every run.
    std::mt19937 random(11);
    const std::string path = folder_.File("r.xml");
    for (int round = 0; round < 500; ++round) {
        std::string text = "<profile>";
        const int pieces = static_cast<int>(random() % 14);
        for (int i = 0; i < pieces; ++i) text += kPieces[random() % std::size(kPieces)];
        if (random() % 4 != 0) text += "</profile>";
        vevore_test::WriteFileBytes(path, text);
        CXmlProfile profile;
        // The result is not checked, because many of these documents are cut short or badly
        // nested; only the counters matter.
        profile.Load(path.c_str(), CXmlProfile::ENCODING_AUTO);
        int repeatedKeys = 0, badKeys = 0, repeatedSections = 0;
        for (const ProfileSkip& skip :
             vevore::ListProfileSkips(profile, path.c_str(), CXmlProfile::ENCODING_AUTO)) {
            repeatedKeys += skip.kind == ProfileSkip::kRepeatedKey;
            badKeys += skip.kind == ProfileSkip::kKeyWithoutName;
            repeatedSections += skip.kind == ProfileSkip::kRepeatedSection;
        }
        ASSERT_EQ(repeatedKeys, profile.m_nDupKeys) << text;
        ASSERT_EQ(badKeys, profile.m_nBadKeys) << text;
        // Truncated skips are left out of the comparison, as no counter is read for them.
        ASSERT_EQ(repeatedSections, profile.m_bDupSection) << text;
    }
}

}  // namespace

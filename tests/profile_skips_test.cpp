// ListProfileSkips: what a Load of an XML profile skips, line by line, and
// that it lists exactly what Load's counters count.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <vevore/vevore.h>

#include "formats/profile_skips.h"
#include "tests/scratch_files.h"

namespace {

using vevore::ProfileSkip;

std::vector<std::string> Describe(const std::vector<ProfileSkip>& skips) {
    // Indexed directly by the skip's kind, so the order here must follow the numeric values of
    // that enumeration; a new or moved enumerator needs the same change here.
    static const char* const kKinds[] = {"repeated section", "no name or value", "repeated key",
                                         "truncated", "stops"};
    // Indexed by the skip's stop; entry 0 is empty so that the other kinds add no words. The entry
    // for an open element ends in a blank because the element's name is appended right after it.
    static const char* const kStops[] = {"", " at a nameless element", " at an open element ",
                                         " at a zero byte"};
    std::vector<std::string> out;
    for (const ProfileSkip& skip : skips) {
        // A resume line of 0 means that there is none, so " to n" is left out.
        out.push_back(std::to_string(skip.line) + " " + kKinds[skip.kind] + kStops[skip.stop] +
                      skip.element + (skip.resumes != 0 ? " to " + std::to_string(skip.resumes) : "") +
                      " [" + skip.section + "] " + skip.key);
    }
    return out;
}

class ProfileSkips : public ::testing::Test {
protected:
    // Goes through a real file, because ListProfileSkips takes a path. Each call overwrites p.xml
    // in the fixture's folder, and the file stays there until the next call, which lets a test
    // load the same text afterwards.
    std::vector<std::string> List(const std::string& text) {
        const std::string path = folder_.File("p.xml");
        vevore_test::WriteFileBytes(path, text);
        // This profile has loaded nothing, so the entries must come from reading the file and not
        // from sections already held.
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
    EXPECT_EQ(List("<profile>\n<section name=\"a\"><key name=\"x\" value=\"1\"/></section>\n</profile>"),
              std::vector<std::string>{});
}

TEST_F(ProfileSkips, AFileCutShort) {
    const std::string whole =
        "<profile>\n<section name=\"a\">\n<key name=\"x\" value=\"1\"/>\n</section>\n</profile>\n";
    // The cuts fall before the root's end tag, before the section's end tag, inside a key's tag
    // and before the key. Each must give a single entry, with no section named even when the cut
    // lies inside one.
    for (std::size_t cut : {whole.find("</profile>"), whole.find("</section>"),
                            whole.find("value="), whole.find("<key")}) {
        const std::vector<std::string> skips = List(whole.substr(0, cut));
        ASSERT_EQ(skips.size(), 1u) << cut;
        // Dropping the first character removes the line number, which differs between the cuts.
        // This works because the text has only five lines, so the number is one digit.
        EXPECT_EQ(skips[0].substr(1), " truncated [] ") << cut;
    }
}

// A load that reads no section or key after some place, though more stand
// in the text, returns 1 and counts nothing; the list names the place.
TEST_F(ProfileSkips, AReadingThatStopsEarly) {
    const std::string a = "<profile>\n<section name=\"a\">\n<key name=\"x\" value=\"1\"/>\n";
    const std::string b = "<section name=\"b\"><key name=\"y\" value=\"2\"/></section>\n</profile>\n";
    using Lines = std::vector<std::string>;
    const struct {
        const char* name;
        std::string text;
        Lines skips;
    } kCases[] = {
        {"a comment holding >", a + "</section>\n<!-- 1 > 0 -->\n" + b, {"5 stops at a nameless element [] "}},
        {"the same in the last section", a + "<!-- > -->\n<key name=\"z\" value=\"3\"/>\n</section>\n</profile>",
         {"4 stops at a nameless element [] "}},
        {"a value holding >", a + "<key name=\"z\" value=\"1>0\"/>\n</section>\n" + b,
         {"4 stops at a nameless element [] "}},
        {"CDATA and a processing instruction", a + "</section><![CDATA[>]]><?pi >?>\n" + b,
         {"4 stops at a nameless element [] "}},
        {"a key left open", a + "<key name=\"z\" value=\"3\">\n</section>\n" + b,
         {"4 stops at an open element key [] "}},
        {"a section left open, listed in line order",
         a + "<key name=\"X\" value=\"2\"/>\n" + b,
         {"2 stops at an open element section [] ", "4 repeated key [a] X"}},
        {"a zero byte", a + "</section>\n" + std::string(1, '\0') + b, {"5 stops at a zero byte [] "}},
        {"UTF-16 with a zero unit", std::string("\xFF\xFE<\0p\0r\0o\0f\0i\0l\0e\0>\0\n\0\0\0<\0/\0>\0", 26),
         {"2 stops at a zero byte [] "}},
        // An end tag too many brings the reader back after such a place.
        {"a comment holding >, then an end tag too many",
         a + "<!-- > -->\n<key name=\"z\" value=\"3\"/>\n</section>\n</section>\n" + b,
         {"4 stops at a nameless element to 8 [] "}},
        {"CDATA holding < and >, then an end tag too many",
         a + "<![CDATA[ 1 > 0 < 2 ]]>\n<key name=\"z\" value=\"3\"/>\n</section>\n"
             "<section name=\"c\"><key name=\"w\" value=\"1\"/></section>\n"
             "<key name=\"v\" value=\"2\"/>\n</section>\n" + b,
         {"4 stops at a nameless element to 8 [] "}},
        {"a key left open, then an end tag too many",
         a + "<key name=\"z\" value=\"3\">\n</section>\n" +
             "<section name=\"c\"><key name=\"w\" value=\"1\"/></section>\n</section>\n" + b,
         {"4 stops at an open element key to 8 [] "}},
        // Nothing after the place that a load would read otherwise.
        {"zeros and blanks after a zero byte", a + "</section></profile>" + std::string("\0\0 \n\0", 5), {}},
        {"a comment holding > after the last key", a + "<!-- > -->\n</section>\n</profile>\n", {}},
        {"a document type before the root", "<!DOCTYPE profile [<!ENTITY e \"v\">]>\n" + a + "</section>\n" + b, {}},
        {"an end tag of another name", a + "</key>\n" + b, {}},
        {"a nameless element closed by itself", a + "< />\n</section>\n" + b, {}},
        {"a section inside another element, and one after",
         a + "</section><group><section name=\"c\"><key name=\"z\" value=\"3\"/></section></group>\n" + b, {}},
        {"the same with an end tag too many after it",
         a + "</section><group><section name=\"c\"><key name=\"z\" value=\"3\"/></section></group>"
             "</section>\n" + b, {}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(List(c.text), c.skips) << c.name;
        // Loads the file that List has just written. The result is 1 for the stopping cases as
        // well as the harmless ones, so the return value alone cannot tell them apart.
        CXmlProfile profile;
        EXPECT_EQ(profile.Load(folder_.File("p.xml").c_str(), CXmlProfile::ENCODING_AUTO), 1) << c.name;
    }
}

// One shape inserted at every line of a whole profile: the list names a
// stop exactly when the load misses a key the profile holds, at the shape's
// line, and the finder of values tells the same.
TEST_F(ProfileSkips, AStopIsListedWhenALoadMissesKeys) {
    // Ten lines holding four keys: x and y in a, x in b, z in c. The starting value of whole below
    // must match this number.
    const std::vector<std::string> lines = {
        "<profile>", "<section name=\"a\">", "<key name=\"x\" value=\"1\"/>", "<key name=\"y\" value=\"2\"/>",
        "</section>", "<section name=\"b\">", "<key name=\"x\" value=\"3\"/>", "</section>",
        "<section name=\"c\"><key name=\"z\" value=\"4\"/></section>", "</profile>"};
    static const char* const kShapes[] = {
        "<!-- a > b -->", "<![CDATA[ > ]]>", "<?pi > ?>", " 1 > 0 ", "<note a=\"1>2\"/>", "<note>",
        "<key name=\"q\" value=\"5\">", "< b>",
        // and shapes that stop nothing
        "<note/>", "<!-- fine -->", "< />", "<note></note>"};
    const std::string path = folder_.File("shape.xml");
    for (const char* shape : kShapes) {
        for (std::size_t at = 1; at <= lines.size(); ++at) {
            std::string text;
            for (std::size_t line = 0; line < lines.size(); ++line) {
                if (line == at) text += std::string(shape) + "\n";
                text += lines[line] + "\n";
            }
            // The loop above ends before line reaches lines.size(), so the place after the root's
            // end tag is handled here.
            if (at == lines.size()) text += shape;
            vevore_test::WriteFileBytes(path, text);
            CXmlProfile profile;
            profile.Load(path.c_str(), CXmlProfile::ENCODING_AUTO);
            // The whole profile's keys, and the shape's own key where a load reads it.
            unsigned keys = 0, whole = 4;
            for (const char* section : {"a", "b", "c"}) {
                keys += profile.GetNumKeys(section);
                // Where the load reads the shape's key q, GetNumKeys counts it too, so whole must
                // grow with it. Otherwise q could hide a lost key: q read and y lost gives 4 keys,
                // which only the raised total of 5 shows as a miss.
                whole += profile.FindKey(profile.FindSection(section), "q") != nullptr;
            }
            std::vector<std::size_t> stops;
            for (const ProfileSkip& skip : vevore::ListProfileSkips(profile, path.c_str(), CXmlProfile::ENCODING_AUTO)) {
                if (skip.kind == ProfileSkip::kStopsEarly) stops.push_back(skip.line);
            }
            const bool missed = keys < whole;
            ASSERT_EQ(!stops.empty(), missed) << text;
            if (missed) {
                // Exactly one stop is expected, however many keys were lost after it.
                EXPECT_EQ(stops, std::vector<std::size_t>{at + 1}) << text;
            }
            CXmlProfile fresh;
            // The finder gets the text itself and a profile that has loaded nothing. Its flag must
            // report the stop even when key x of section a stands before the shape.
            EXPECT_EQ(vevore::FindValuePlace(fresh, text, "a", "x").stops_early, missed) << text;
        }
    }
}

// The counts of what it lists are Load's counters, on random documents.
TEST_F(ProfileSkips, ListsWhatLoadCounts) {
    // The pieces are joined in any order, so tags may be unbalanced. Names differing only in case,
    // and the same character written as two different references, give the comparison of names
    // something to decide.
    static const char* const kPieces[] = {
        "<section name=\"a\">", "<section name=\"A\">", "<section name=\"b\">", "<section>",
        "</section>", "<key name=\"x\" value=\"1\"/>", "<key name=\"X\" value=\"2\"/>",
        "<key name=\"y\" value=\"\"/>", "<key value=\"v\"/>", "<key name=\"&amp;\" value=\"1\"/>",
        "<key name=\"&#38;\" value=\"2\"/>", "<other name=\"x\" value=\"1\"/>", "\n", "\r\n", "<!-- c -->",
        "<key name=\"z\" value=\"1\">", "</key>"};
    // The fixed seed and the plain remainders, in place of a library distribution, give the same
    // documents on every run and platform.
    std::mt19937 random(11);
    const std::string path = folder_.File("r.xml");
    for (int round = 0; round < 500; ++round) {
        std::string text = "<profile>";
        const int pieces = static_cast<int>(random() % 14);
        for (int i = 0; i < pieces; ++i) text += kPieces[random() % std::size(kPieces)];
        // About one document in four lacks the root's end tag.
        if (random() % 4 != 0) text += "</profile>";
        vevore_test::WriteFileBytes(path, text);
        CXmlProfile profile;
        // The result is not checked, because a random document may be one that Load refuses; the
        // counters are compared either way.
        profile.Load(path.c_str(), CXmlProfile::ENCODING_AUTO);
        int repeatedKeys = 0, badKeys = 0, repeatedSections = 0;
        // Only three kinds are tallied, as truncated and stopping entries have no counter in the
        // profile to compare with.
        for (const ProfileSkip& skip :
             vevore::ListProfileSkips(profile, path.c_str(), CXmlProfile::ENCODING_AUTO)) {
            repeatedKeys += skip.kind == ProfileSkip::kRepeatedKey;
            badKeys += skip.kind == ProfileSkip::kKeyWithoutName;
            repeatedSections += skip.kind == ProfileSkip::kRepeatedSection;
        }
        // The counters are read after the list was made with the same profile, so the listing must
        // leave them at the values Load gave.
        ASSERT_EQ(repeatedKeys, profile.m_nDupKeys) << text;
        ASSERT_EQ(badKeys, profile.m_nBadKeys) << text;
        // m_bDupSection is a flag and not a count, so this also requires that at most one repeated
        // section is listed, even when the text holds several.
        ASSERT_EQ(repeatedSections, profile.m_bDupSection) << text;
    }
}

}  // namespace

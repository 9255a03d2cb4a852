// Save writes a key whose name and value need no escaping straight into its
// block, and builds any other line with the escaping functions. Random
// profiles that mix the two, flags of every sign and read-only marks must
// give the file and the write buffer of one WriteString per line, each line
// built the plain way (AppendXmlEscaped).
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include <vevore/vevore.h>

#include "formats/xml_escape.h"
#include "tests/line_by_line_reference.h"
#include "tests/profile_file_test_util.h"

namespace {

using profile_file_test::ReadFileBytes;
using profile_file_test::ScratchFolder;

using vevore_test::LineProbe;
using vevore_test::WriteLineByLine;

// Mostly plain text, now and then a byte that is escaped or not ASCII.
std::string RandomText(std::mt19937& random) {
    // No terminating zero is in this list, so sizeof gives exactly the eight bytes to pick from.
    static const char kSpecial[] = {'&', '<', '>', '"', '\x80', '\xE9', '\xFF', ' '};
    std::string text;
    const int length = static_cast<int>(random() % 24);
    // Drawn once per text: about three texts in four hold only letters, and the rest take about
    // one character in five from kSpecial. A length of 0 gives an empty text, which as a value
    // means a key that is not written.
    const bool special = random() % 4 == 0;
    for (int i = 0; i < length; ++i) {
        if (special && random() % 5 == 0) {
            text += kSpecial[random() % sizeof kSpecial];
        } else {
            text += static_cast<char>('a' + random() % 26);
        }
    }
    return text;
}

std::int32_t RandomFlag(std::mt19937& random) {
    // The modulus below must equal the number of entries. INT_MIN gives the longest decimal text,
    // 11 characters with its sign.
    static const std::int32_t kFlags[] = {0, 1, -1, 42, INT_MAX, INT_MIN};
    return kFlags[random() % 6];
}

// Each element of lines stands for one WriteString, so where the text is cut matters as much as
// the text. Once ok is false it stays false, and the whole save is expected to fail.
struct Expected {
    std::vector<std::string> lines;
    bool ok = true;
};

void AppendValue(Expected& expected, std::string& line, const std::string& text, bool unicode) {
    if (!vevore::AppendXmlEscaped(line, text, unicode)) expected.ok = false;
}

// Fills the profile at random and gives the lines a save of it writes.
void Fill(CXmlProfile& profile, std::mt19937& random, bool unicode, Expected& expected) {
    expected.lines.push_back(std::string("<?xml version=\"1.0\" encoding=\"UTF-") +
                             (unicode ? "16" : "8") + "\"?>\r\n");
    expected.lines.push_back("<profile>\r\n");
    const int sections = 1 + static_cast<int>(random() % 4);
    for (int s = 0; s < sections; ++s) {
        // The index keeps names distinct even when the random part is empty, so no section or key
        // overwrites an earlier one.
        const std::string section = "S" + std::to_string(s) + "_" + RandomText(random);
        const bool sectionReadOnly = random() % 3 == 0;
        bool started = false;
        const int keys = static_cast<int>(random() % 400);
        for (int k = 0; k < keys; ++k) {
            const std::string name = "k" + std::to_string(k) + "_" + RandomText(random);
            const std::string value = RandomText(random);
            CXmlProfile::KeyNode* node =
                profile.SetKey(section.c_str(), name.c_str(), value.c_str(), 0);
            // A failure here leaves only Fill, so the test has to ask for fatal failures after the
            // call.
            ASSERT_NE(node, nullptr);
            CXmlProfileKey* key = node->m_pData;
            key->m_bReadOnly = random() % 3 == 0 ? 1 : 0;
            key->m_nXsFlag = RandomFlag(random);
            key->m_nSjFlag = RandomFlag(random);
            if (key->m_strValue.empty()) continue;  // not written
            std::string line;
            // The section's opening tag waits for the first key with a value and shares that key's
            // element. If k0 is empty and k1 is not, k0 adds nothing and one element holds both
            // the tag and k1.
            if (!started) {
                line += "\t<section name=\"";
                AppendValue(expected, line, section, unicode);
                // The name's closing quote comes first and the last quote is left open, so the
                // text appended next closes either form: name="S0_a"> or name="S0_a"
                // readonly="1">.
                if (sectionReadOnly) line += "\" readonly=\"1";
                line += "\">\r\n";
                started = true;
            }
            line += "\t\t<key name=\"";
            AppendValue(expected, line, key->m_strName, unicode);
            line += "\" value=\"";
            AppendValue(expected, line, key->m_strValue, unicode);
            if (key->m_bReadOnly != 0) line += "\" readonly=\"1";
            line += "\" xsflag=\"" + std::to_string(key->m_nXsFlag) + "\" sjflag=\"" +
                    std::to_string(key->m_nSjFlag) + "\"/>\r\n";
            expected.lines.push_back(line);
        }
        profile.FindSection(section.c_str())->m_pData->m_bReadOnly = sectionReadOnly ? 1 : 0;
        // A section whose keys all have empty values leaves neither tag in the file.
        if (started) expected.lines.push_back("\t</section>\r\n");
    }
    expected.lines.push_back("</profile>\r\n");
}

TEST(SaveLines, RandomProfilesMatchPlainLinesWrittenOneByOne) {
    ScratchFolder folder;
    // The fixed seed repeats the same profiles on every run; one generator serves all rounds, so a
    // round's data depends on the rounds before it.
    std::mt19937 random(20261225);
    for (int round = 0; round < 40; ++round) {
        const CXmlProfile::ENCODING encoding =
            round % 2 == 0 ? CXmlProfile::ENCODING_ANSI : CXmlProfile::ENCODING_UNICODE;
        const bool unicode = encoding == CXmlProfile::ENCODING_UNICODE;
        SCOPED_TRACE(round);
        CXmlProfile profile;
        Expected expected;
        Fill(profile, random, unicode, expected);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        const std::string path = folder.File("out.xml");

        // With a line that cannot be built there are no bytes to compare, only the result 0.
        if (!expected.ok) {
            EXPECT_EQ(profile.Save(path.c_str(), encoding), 0);
            continue;
        }
        LineProbe reference;
        std::string written;
        ASSERT_NO_FATAL_FAILURE(
            WriteLineByLine(reference, folder.File("ref.xml"), expected.lines, encoding, &written));

        ASSERT_EQ(profile.Save(path.c_str(), encoding), 1);
        EXPECT_EQ(ReadFileBytes(path), written);
        // Equal bytes could still come from differently cut writes; the buffer size is compared as
        // well to notice that.
        EXPECT_EQ(profile.m_nWriteBufSize, reference.m_nWriteBufSize);
    }
}

}  // namespace

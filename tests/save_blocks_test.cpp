// Save and SaveIni write in large blocks; the file and the write buffer must
// be what one WriteString per line gives, across block boundaries and in
// both encodings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vevore/vevore.h>

#include "tests/line_by_line_reference.h"
#include "tests/profile_file_test_util.h"

namespace {

using profile_file_test::ReadFileBytes;
using profile_file_test::ScratchFolder;

using vevore_test::LineProbe;
using vevore_test::WriteLineByLine;

// Enough keys for several blocks, one long value, and text to escape.
void Fill(CXmlProfile& profile, std::vector<std::string>* iniLines,
          std::vector<std::string>* xmlLines) {
    // The entries are the units that the reference writes one at a time, so where one ends matters
    // for the buffer size and not only for the file's bytes.
    xmlLines->push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    xmlLines->push_back("<profile>\r\n");
    for (int s = 0; s < 3; ++s) {
        const std::string section = "S" + std::to_string(s);
        for (int k = 0; k < 2500; ++k) {
            const std::string key = "key" + std::to_string(k);
            // Key 1234 gets a value of 9000 bytes. The others carry both characters that need
            // escaping: key 2 has "v<62&x", which stays as it is in the INI line and becomes
            // "v&lt;62&amp;x" in the XML line.
            const std::string value =
                k == 1234 ? std::string(9000, 'v') : "v<" + std::to_string(k * 31) + "&x";
            profile.SetKey(section.c_str(), key.c_str(), value.c_str(), 0);
            // A section's header shares an entry with its first key. From the second section on,
            // an empty line precedes the header.
            std::string iniLine = k == 0 ? (s == 0 ? "[" : "\r\n[") + section + "]\r\n" : "";
            iniLines->push_back(iniLine + key + "=" + value + "\r\n");
            std::string escaped;
            for (char c : value) escaped += c == '<' ? "&lt;" : c == '&' ? "&amp;" : std::string(1, c);
            std::string xmlLine = k == 0 ? "\t<section name=\"" + section + "\">\r\n" : "";
            xmlLines->push_back(xmlLine + "\t\t<key name=\"" + key + "\" value=\"" + escaped +
                                "\" xsflag=\"0\" sjflag=\"0\"/>\r\n");
        }
        // Unlike the start tag, the end tag is an entry of its own.
        xmlLines->push_back("\t</section>\r\n");
    }
    xmlLines->push_back("</profile>\r\n");
}

TEST(SaveBlocks, FilesAndWriteBufferMatchAWritePerLine) {
    ScratchFolder folder;
    for (CXmlProfile::ENCODING encoding : {CXmlProfile::ENCODING_ANSI, CXmlProfile::ENCODING_UNICODE}) {
        SCOPED_TRACE(encoding);
        CXmlProfile profile;
        std::vector<std::string> iniLines, xmlLines;
        Fill(profile, &iniLines, &xmlLines);
        // Fill puts the UTF-8 declaration first; a UTF-16 save declares its own encoding, so the
        // expected first line is replaced.
        if (encoding == CXmlProfile::ENCODING_UNICODE) {
            xmlLines[0] = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n";
        }

        LineProbe iniReference;
        std::string iniExpected;
        // A fatal assertion inside the helper only returns from the helper; this wrapper ends the
        // test too, before an incomplete reference is compared.
        ASSERT_NO_FATAL_FAILURE(
            WriteLineByLine(iniReference, folder.File("ref.ini"), iniLines, encoding, &iniExpected));
        ASSERT_EQ(profile.SaveIni(folder.File("out.ini").c_str(), encoding), 1);
        EXPECT_EQ(ReadFileBytes(folder.File("out.ini")), iniExpected);
        EXPECT_EQ(profile.m_nWriteBufSize, iniReference.m_nWriteBufSize);

        LineProbe xmlReference;
        std::string xmlExpected;
        ASSERT_NO_FATAL_FAILURE(
            WriteLineByLine(xmlReference, folder.File("ref.xml"), xmlLines, encoding, &xmlExpected));
        CXmlProfile fresh;  // with no write buffer yet, like the reference
        // Fill needs somewhere to put its lines; those collected above already describe the same
        // contents.
        std::vector<std::string> unused1, unused2;
        Fill(fresh, &unused1, &unused2);
        ASSERT_EQ(fresh.Save(folder.File("out.xml").c_str(), encoding), 1);
        EXPECT_EQ(ReadFileBytes(folder.File("out.xml")), xmlExpected);
        EXPECT_EQ(fresh.m_nWriteBufSize, xmlReference.m_nWriteBufSize);
    }
}

// The buffer grows line by line: a line of 3000 bytes records 6002, and a
// following line of 3001 bytes (2 x 3001 = 6002) reuses it, so the save ends
// at 6002, not at what the longest line alone would give.
TEST(SaveBlocks, WriteBufferGrowsLineByLine) {
    ScratchFolder folder;
    const std::string sectionStart = "\t<section name=\"S\">\r\n";
    // Builds a key line as Save writes it with both flags 0. Nothing is escaped, so the values
    // passed in must be free of markup characters.
    auto keyLine = [](const std::string& name, const std::string& value) {
        return "\t\t<key name=\"" + name + "\" value=\"" + value + "\" xsflag=\"0\" sjflag=\"0\"/>\r\n";
    };
    // The length of a key line without its value, 50 bytes. It serves both keys because their
    // names are one letter long. The section line takes 21 bytes, so the first value gets 3000 -
    // 21 - 50 = 2929 bytes and the second 3001 - 50 = 2951.
    const std::size_t fixed = keyLine("a", "").size();
    const std::string first(3000 - sectionStart.size() - fixed, 'v');
    const std::string second(3001 - fixed, 'w');

    CXmlProfile profile;
    profile.SetKey("S", "a", first.c_str(), 0);
    profile.SetKey("S", "b", second.c_str(), 0);
    LineProbe reference;
    const std::vector<std::string> lines = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", "<profile>\r\n",
        sectionStart + keyLine("a", first), keyLine("b", second), "\t</section>\r\n",
        "</profile>\r\n"};
    // These two lengths are the premise of the test: were the second line one byte longer, it
    // would no longer fit into 6002 and the buffer would grow again.
    ASSERT_EQ(lines[2].size(), 3000u);
    ASSERT_EQ(lines[3].size(), 3001u);
    std::string expected;
    ASSERT_NO_FATAL_FAILURE(WriteLineByLine(reference, folder.File("ref.xml"), lines,
                                            CXmlProfile::ENCODING_ANSI, &expected));
    ASSERT_EQ(profile.Save(folder.File("out.xml").c_str(), CXmlProfile::ENCODING_ANSI), 1);
    EXPECT_EQ(ReadFileBytes(folder.File("out.xml")), expected);
    // The reference is held to the number as well, so the two sides cannot pass by agreeing on
    // another size. The longest line alone would give 2 x (3001 + 1) = 6004.
    EXPECT_EQ(reference.m_nWriteBufSize, 6002u);
    EXPECT_EQ(profile.m_nWriteBufSize, 6002u);
}

// With 5000 keys and the zero byte in the last one, the save has plenty of valid text to handle
// before it meets the value it must refuse.
TEST(SaveBlocks, ZeroByteLateInALargeSaveKeepsTheFormerFile) {
    ScratchFolder folder;
    const std::string path = folder.File("keep.xml");
    CXmlProfile profile;
    for (int k = 0; k < 5000; ++k) {
        profile.SetKey("S", ("key" + std::to_string(k)).c_str(), "some value", 0);
    }
    ASSERT_EQ(profile.Save(path.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    // Read before the failing save, since that save goes to the same path.
    const std::string former = ReadFileBytes(path);
    // Set in the record itself because SetKey takes a C string, which would end at the zero byte.
    // The explicit length 3 keeps the zero and the "b" in the value for the same reason.
    profile.FindKey("S", "key4999")->m_pData->m_strValue = std::string("a\0b", 3);
    EXPECT_EQ(profile.Save(path.c_str(), CXmlProfile::ENCODING_ANSI), 0);
    // The whole file is compared, so a save that emptied it or replaced its beginning before
    // failing would show up here.
    EXPECT_EQ(ReadFileBytes(path), former);
}

}  // namespace

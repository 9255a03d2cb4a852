// XML files: Save in the ANSI code page or UTF-16LE with a byte order mark,
// Load with the encoding rules, and what either does with bad files.
#include <string>

#include <gtest/gtest.h>
#include <vevore/vevore.h>

#include "tests/xml_test_util.h"

namespace {

using xml_test::Describe;
using xml_test::ReadFileBytes;
using xml_test::WriteFileBytes;

// Serves as both input and expected output: the line breaks, tabs and declaration are exactly what
// Save writes for this tree, so the tests can compare whole files byte for byte. Changing the
// layout here breaks those comparisons even if the tree stays the same.
const char kProfileText[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n\t<section name=\"a\">\r\n"
    "\t\t<key name=\"k\" value=\"v\"/>\r\n\t</section>\r\n\t<note>hi</note>\r\n</profile>\r\n";
// Describe's notation is name[attributes]{text}(children). The declaration and the white space
// between tags leave no trace in it.
const char kProfileTree[] = "profile(section[name=\"a\"](key[name=\"k\" value=\"v\"]),note{hi})";

// FF FE and the UTF-16LE units of ASCII text.
std::string Utf16File(const std::string& ascii, bool mark = true) {
    std::string bytes = mark ? "\xFF\xFE" : "";
    // Each byte becomes the low half of a unit with a zero high half, so "<a" gives 3C 00 61 00.
    // This holds for ASCII only; characters outside it have to be spelled out as bytes by the
    // caller.
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// Used to append to a marked piece, so that the mark stands only at the start of the file.
std::string Utf16Text(const std::string& ascii) { return Utf16File(ascii, false); }

class XmlFile : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running against a half-built tree.
    void SetUp() override { ASSERT_EQ(profile.Parse(kProfileText), 1); }

    xml_test::ScratchFolder folder;
    CXmlParser profile;
};

TEST_F(XmlFile, SavesAnsiTextWithoutAMark) {
    for (auto encoding : {CXmlParser::ENCODING_ANSI, CXmlParser::ENCODING_AUTO,
                          static_cast<CXmlParser::ENCODING>(3)}) {  // an undefined value
        const std::string path = folder.File("ansi.xml");
        EXPECT_EQ(profile.Save(path.c_str(), encoding), 1);
        EXPECT_EQ(ReadFileBytes(path), kProfileText) << encoding;
    }
}

TEST_F(XmlFile, SavesUtf16WithTheMarkAndNoTerminator) {
    const std::string path = folder.File("wide.xml");
    EXPECT_EQ(profile.Save(path.c_str(), CXmlParser::ENCODING_UNICODE), 1);
    std::string text = kProfileText;
    // Save names the encoding it writes in the declaration, so the expected text differs there as
    // well. The replacement is one byte longer, which lengthens the file by one code unit.
    text.replace(text.find("UTF-8"), 5, "UTF-16");
    EXPECT_EQ(ReadFileBytes(path), Utf16File(text));  // 2 + 2 * L bytes
}

TEST_F(XmlFile, SavedFilesOfEveryEncodingLoadBackAsTheSameTree) {
    for (auto encoding : {CXmlParser::ENCODING_AUTO, CXmlParser::ENCODING_ANSI,
                          CXmlParser::ENCODING_UNICODE}) {
        const std::string path = folder.File("round.xml");
        ASSERT_EQ(profile.Save(path.c_str(), encoding), 1);
        CXmlParser loaded;
        // AUTO has to recognise each form by itself: the mark reveals UTF-16, and its absence
        // means 8-bit text. Trees are compared because the declarations differ.
        EXPECT_EQ(loaded.Load(path.c_str(), CXmlParser::ENCODING_AUTO), 1);
        EXPECT_EQ(Describe(*loaded.GetRootElement()), kProfileTree) << encoding;
    }
}

TEST_F(XmlFile, DoubleByteCharactersBecomeOneCodeUnitEach) {
    // Must stay in force through the parse, both saves and the load, as these byte pairs count as
    // single characters only under 936.
    xml_test::CodePageScope gbk(936);
    ASSERT_TRUE(gbk.Selected());
    CXmlParser parser;
    // "\xC4\xE3\xBA\xC3" is two characters of 936 (U+4F60 U+597D).
    parser.AddElement(parser.GetRootElement(), "ignored", nullptr, nullptr);
    // Parse replaces what the root held, so the element added before it must not show up in the
    // tree loaded below.
    parser.Parse("<r><k v=\"\xC4\xE3\">\xBA\xC3</k></r>");
    const std::string ansiPath = folder.File("gbk-ansi.xml");
    const std::string widePath = folder.File("gbk-wide.xml");
    ASSERT_EQ(parser.Save(ansiPath.c_str(), CXmlParser::ENCODING_ANSI), 1);
    ASSERT_EQ(parser.Save(widePath.c_str(), CXmlParser::ENCODING_UNICODE), 1);

    const std::string ansi = ReadFileBytes(ansiPath);
    const std::string wide = ReadFileBytes(widePath);
    const std::size_t length16 = ansi.size() + 1;  // "UTF-16" is one byte longer than "UTF-8"
    // Two characters take two bytes each in 936 but one unit each in UTF-16, hence the 2
    // subtracted. An ANSI file of 70 bytes gives length16 = 71, so 69 units and 140 bytes with the
    // mark.
    EXPECT_EQ(wide.size(), 2 + 2 * (length16 - 2));
    // The units are U+4F60, quote, ">", U+597D and "<", low byte first. The explicit length of 10
    // is needed because the string contains zero bytes.
    EXPECT_NE(wide.find(std::string("\x60\x4F\"\0>\0\x7D\x59<\0", 10)), std::string::npos);
    EXPECT_EQ(wide.substr(wide.size() - 4), std::string("\r\0\n\0", 4));  // no zero unit after

    CXmlParser loaded;
    EXPECT_EQ(loaded.Load(widePath.c_str(), CXmlParser::ENCODING_AUTO), 1);
    EXPECT_EQ(Describe(*loaded.GetRootElement()), "r(k[v=\"\xC4\xE3\"]{\xBA\xC3})");
    EXPECT_EQ(loaded.GetFirstChild(loaded.GetRootElement())->GetValue("v"), "\xC4\xE3");
}

TEST_F(XmlFile, LoadFailuresLeaveTheTreeAsItWas) {
    const std::string empty = folder.File("empty.xml");
    WriteFileBytes(empty, "");
    const std::string zeros = folder.File("zeros.xml");
    WriteFileBytes(zeros, std::string("\0\0\0", 3));
    const std::string markOnly = folder.File("mark.xml");
    WriteFileBytes(markOnly, "\xFF\xFE");
    // Each of these yields no text at all: the zeros end it at once, and nothing follows the lone
    // mark. Load must find this out before it drops the old tree. Three blanks, by contrast, count
    // as text and load with 1, as a case in the next test shows.
    for (const std::string& path : {empty, zeros, markOnly, folder.File("missing.xml")}) {
        EXPECT_EQ(profile.Load(path.c_str(), CXmlParser::ENCODING_AUTO), 0) << path;
        EXPECT_EQ(Describe(*profile.GetRootElement()), kProfileTree) << path;
    }
    EXPECT_EQ(profile.Load(nullptr, CXmlParser::ENCODING_AUTO), 0);
    EXPECT_EQ(profile.Load(folder.File("").c_str(), CXmlParser::ENCODING_AUTO), 0);  // a folder
    EXPECT_EQ(Describe(*profile.GetRootElement()), kProfileTree);
}

TEST_F(XmlFile, EncodingDecidesTheReadingAndTheMarkIsAlwaysSkipped) {
    struct Case {
        const char* name;
        std::string bytes;
        CXmlParser::ENCODING encoding;
        const char* source;  // the text handed to Parse
    };
    // AUTO takes the mark as the sign of UTF-16, while an explicit encoding overrides it but still
    // skips its two bytes. In "utf16-as-ansi" the file is FF FE 3C 00 61 00 and so on: past the
    // mark, 3C is read and the following 00 ends the text, leaving "<". Strings with an embedded
    // zero need their length given, or they would be cut short before reaching the file.
    const Case cases[] = {
        {"utf16-marked", Utf16File("<a x=\"1\"/>"), CXmlParser::ENCODING_AUTO, "<a x=\"1\"/>"},
        {"utf16-unmarked", Utf16Text("<a/>"), CXmlParser::ENCODING_UNICODE, "<a/>"},
        {"utf16-forced", Utf16File("<b/>"), CXmlParser::ENCODING_UNICODE, "<b/>"},
        // Read as 8-bit text the first UTF-16 unit ends at its zero byte.
        {"utf16-as-ansi", Utf16File("<a/>"), CXmlParser::ENCODING_ANSI, "<"},
        {"ansi-marked", "\xFF\xFE<m/>", CXmlParser::ENCODING_ANSI, "<m/>"},
        {"ansi-zero", std::string("<a/>\0<b/>", 9), CXmlParser::ENCODING_AUTO, "<a/>"},
        {"utf16-zero", Utf16File("<a/>") + std::string("\0\0", 2) + Utf16Text("<b/>"),
         CXmlParser::ENCODING_AUTO, "<a/>"},
        {"blanks", "   ", CXmlParser::ENCODING_AUTO, "   "},
        // Malformed UTF-16 converts what it can, with "?" for the rest.
        {"lone-surrogate", Utf16File("<a>") + std::string("\x00\xD8", 2) + Utf16Text("</a>"),
         CXmlParser::ENCODING_AUTO, "<a>?</a>"},
        // An odd last byte is the low half of a unit ended by the zero behind it.
        {"odd-byte", Utf16File("<a>b") + "c", CXmlParser::ENCODING_AUTO, "<a>bc"},
    };
    for (const Case& c : cases) {
        const std::string path = folder.File(c.name);
        WriteFileBytes(path, c.bytes);
        CXmlParser parser;
        // The result tells that text was read, not that it was well formed: even a lone "<" gives
        // 1.
        EXPECT_EQ(parser.Load(path.c_str(), c.encoding), 1) << c.name;
        EXPECT_EQ(parser.m_strSource, c.source) << c.name;
        // Parsing the expected text directly supplies the expected tree, so malformed sources need
        // no hand-written result.
        EXPECT_EQ(Describe(*parser.GetRootElement()), xml_test::ParseAndDescribe(c.source)) << c.name;
    }
}

TEST_F(XmlFile, SaveReportsAFileThatCannotBeCreated) {
    // Save does not create missing parent folders.
    EXPECT_EQ(profile.Save(folder.File("no/such/folder.xml").c_str(), CXmlParser::ENCODING_ANSI), 0);
    EXPECT_EQ(profile.Save(nullptr, CXmlParser::ENCODING_ANSI), 0);

    const std::string path = folder.File("replaced.xml");
    // The old content must outlast the 46 bytes written over it; otherwise a Save that failed to
    // truncate would go unnoticed.
    WriteFileBytes(path, "old content that is longer than the new one..........................."
                         "....................................................................");
    CXmlParser small;
    small.Parse("<s/>");
    EXPECT_EQ(small.Save(path.c_str(), CXmlParser::ENCODING_ANSI), 1);
    // The declaration comes from Save itself, as the parsed text had none.
    EXPECT_EQ(ReadFileBytes(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<s/>\r\n");
}

}  // namespace

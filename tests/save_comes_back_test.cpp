// What a save reports as written comes back. Save and Load, SaveIni and
// LoadIni, in every code page and both encodings: a table of the texts where
// writer and reader could step differently (a lead byte before a character
// the file escapes or the reader looks for, a lone lead byte, a zero byte,
// INI names that read as a header, a comment or another key), and random
// profiles against a plain reading of the documented rules. A save that
// refuses keeps the former file.
//
// Documented, and so expected here: CR, LF and tab read back as blanks from
// an XML profile; an INI reader trims blanks at the ends of a value; a
// UTF-16 file holds "?" for every byte that is no character of the code
// page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <vevore/vevore.h>

#include "base/codepage.h"
#include "platform/platform.h"
#include "tests/code_page_scope.h"
#include "tests/profile_contents.h"
#include "tests/scratch_files.h"

namespace {

using namespace std::string_literals;
using profile_contents::Contents;
using vevore_test::CodePageScope;
using vevore_test::ReadFileBytes;
using vevore_test::ScratchFolder;
using vevore_test::WriteFileBytes;

struct CodePage {
    unsigned int number;
    const char* character;  // a two-byte character in the double-byte code pages
    bool doubleByte;
};

const CodePage kCodePages[] = {
    {65001, "\xC3\xA4", false}, {936, "\xB0\xA1", true}, {932, "\x83\x5C", true},
    {949, "\xB0\xA1", true},    {950, "\xA5\x5C", true}, {1252, "\xE4", false},
};

const CXmlProfile::ENCODING kEncodings[] = {CXmlProfile::ENCODING_ANSI,
                                            CXmlProfile::ENCODING_UNICODE};

const std::string kFormer = "the former file";

// The text as it reads back from a file of the encoding: unchanged from an
// ANSI file; through UTF-16 and back from a UTF-16 one, where every byte
// that is no character of the code page is "?".
std::string ThroughEncoding(const std::string& text, CXmlProfile::ENCODING encoding) {
    if (encoding != CXmlProfile::ENCODING_UNICODE) return text;
    return vevore::platform::Utf16ToAnsi(vevore::platform::AnsiToUtf16(text));
}

std::string XmlReadBack(const std::string& text, CXmlProfile::ENCODING encoding) {
    std::string read = ThroughEncoding(text, encoding);
    for (char& c : read) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return read;
}

bool IsIniBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n' || c == '\x1A';
}

// A value less its blanks at both ends; in a double-byte code page a trail
// byte is never a blank.
std::string IniTrimmed(const std::string& value) {
    std::size_t begin = 0;
    while (begin < value.size() && IsIniBlank(value[begin])) ++begin;
    std::size_t end = begin;
    for (std::size_t at = begin; at < value.size();) {
        const std::size_t length = vevore::CharLength(value, at);
        if (length > 1 || !IsIniBlank(value[at])) end = at + length;
        at += length;
    }
    return value.substr(begin, end - begin);
}

CXmlProfileSection* AddSection(CXmlProfile& profile, const std::string& name, int readOnly = 0) {
    auto* section = new CXmlProfileSection();
    section->m_strName = name;
    section->m_bReadOnly = readOnly;
    profile.m_Sections.AddTail(section);
    return section;
}

CXmlProfileKey* AddKey(CXmlProfileSection* section, const std::string& name,
                       const std::string& value) {
    auto* key = new CXmlProfileKey();
    key->m_strName = name;
    key->m_strValue = value;
    section->m_Keys.AddTail(key);
    return key;
}

// A save's outcome against the table: a refused save reports 0 and keeps
// the former file; any other reports 1, and loading its file (load: Load or
// LoadIni) gives expected.
using LoadCall = int (CXmlProfile::*)(const char*, CXmlProfile::ENCODING);

void ExpectRefusedOrComesBack(bool refused, int result, const std::string& path, LoadCall load,
                              const Contents& expected, const std::string& where) {
    if (refused) {
        EXPECT_EQ(result, 0) << where;
        EXPECT_EQ(ReadFileBytes(path), kFormer) << where;
        return;
    }
    ASSERT_EQ(result, 1) << where;
    CXmlProfile loaded;
    ASSERT_EQ((loaded.*load)(path.c_str(), CXmlProfile::ENCODING_AUTO), 1) << where;
    EXPECT_TRUE(profile_contents::Read(loaded) == expected)
        << where << "\nfile: " << ReadFileBytes(path);
}

// --- The table ---------------------------------------------------------

enum class Refused { kNever, kAlways, kInDoubleByte, kInDoubleByteAnsi };

struct TextCase {
    std::string text;
    Refused refused;
};

bool IsRefused(Refused refused, const CodePage& page, CXmlProfile::ENCODING encoding) {
    switch (refused) {
        case Refused::kNever: return false;
        case Refused::kAlways: return true;
        case Refused::kInDoubleByte: return page.doubleByte;
        default: return page.doubleByte && encoding != CXmlProfile::ENCODING_UNICODE;
    }
}

// 0x81 is a lead byte in each double-byte code page, a stray continuation
// byte in UTF-8 and an undefined byte in 1252: in none does it make a
// character with the ASCII byte after it.
std::vector<TextCase> XmlCases(const CodePage& page) {
    const std::string c = page.character;
    return {
        {"\x81&", Refused::kNever},          {"\x81\"", Refused::kNever},
        {"\x81'", Refused::kNever},          {"\x81&amp;x", Refused::kNever},
        // The reader finds tags by these bytes wherever they stand.
        {"\x81<", Refused::kInDoubleByteAnsi}, {"\x81>", Refused::kInDoubleByteAnsi},
        {"x\x81", Refused::kInDoubleByte},   {"a\0b"s, Refused::kAlways},
        {"\0"s, Refused::kAlways},           {"&amp;&lt;&quot;<>\"'&", Refused::kNever},
        {c + "&" + c + "<" + c + ">" + c + "\"" + c + "'" + c, Refused::kNever},
        {"\x81\x81&", Refused::kNever},  // a character in 936 and 949, two stray bytes elsewhere
        {"a\tb\r\nc", Refused::kNever},
    };
}

TEST(SaveComesBack, XmlProfileTableOfCodePagesAndEncodings) {
    ScratchFolder folder;
    const std::string path = folder.File("table.xml");
    for (const CodePage& page : kCodePages) {
        CodePageScope scope(page.number);
        ASSERT_TRUE(scope.Selected());
        for (const CXmlProfile::ENCODING encoding : kEncodings) {
            for (const TextCase& c : XmlCases(page)) {
                for (int place = 0; place < 3; ++place) {
                    const std::string section = place == 0 ? "S" + c.text : "S";
                    const std::string key = place == 1 ? "k" + c.text : "k";
                    const std::string value = place == 2 ? "v" + c.text : "v";
                    CXmlProfile saved;
                    AddKey(AddSection(saved, "first"), "a", "1");
                    AddKey(AddSection(saved, section, 1), key, value)->m_nXsFlag = 7;
                    WriteFileBytes(path, kFormer);
                    const int result = saved.Save(path.c_str(), encoding);
                    const std::string where = std::to_string(page.number) + " encoding " +
                                              std::to_string(encoding) + " place " +
                                              std::to_string(place) + " text " + c.text;
                    const Contents expected = {
                        {"first", false, {{"a", "1", false, 0, 0}}},
                        {XmlReadBack(section, encoding), true,
                         {{XmlReadBack(key, encoding), XmlReadBack(value, encoding), false, 7, 0}}}};
                    ASSERT_NO_FATAL_FAILURE(ExpectRefusedOrComesBack(
                        IsRefused(c.refused, page, encoding), result, path, &CXmlProfile::Load,
                        expected, where));
                }
            }
        }
    }
}

struct IniCase {
    std::string section, key, value;
    Refused refused;
};

std::vector<IniCase> IniCases(const CodePage& page) {
    const std::string c = page.character;
    return {
        // Keys that would read as a header, a comment or another key.
        {"S", "[x]", "v", Refused::kAlways},       {"S", "c=d", "v", Refused::kAlways},
        {"S", ";e", "v", Refused::kAlways},        {"S", " k", "v", Refused::kAlways},
        {"S", "k\x1A", "v", Refused::kAlways},     {"S", "\x81=", "v", Refused::kAlways},
        {"S", "k\r", "v", Refused::kAlways},       {"S", "a\0b"s, "v", Refused::kAlways},
        {"S", "k\x81", "v", Refused::kInDoubleByte},
        // Keys that come back.
        {"S", "#x", "v", Refused::kNever},         {"S", "k 7", "v", Refused::kNever},
        {"S", "x]", "v", Refused::kNever},         {"S", "k\tx", "v", Refused::kNever},
        {"S", "\x81[", "v", Refused::kNever},      {"S", c + "=" + c, "v", Refused::kAlways},
        {"S", c + "]" + c, "v", Refused::kNever},
        // Section names.
        {" S", "k", "v", Refused::kAlways},        {"S\t", "k", "v", Refused::kAlways},
        {"S\n", "k", "v", Refused::kAlways},       {"S\0"s, "k", "v", Refused::kAlways},
        {"S\x81", "k", "v", Refused::kInDoubleByte},
        {"[A]", "k", "v", Refused::kNever},        {"a]b", "k", "v", Refused::kNever},
        {";c", "k", "v", Refused::kNever},         {"S\x81]", "k", "v", Refused::kNever},
        {c + "]", "k", "v", Refused::kNever},
        // Values.
        {"S", "k", "a\r\nb", Refused::kAlways},    {"S", "k", "a\rb", Refused::kAlways},
        {"S", "k", "a\0b"s, Refused::kAlways},     {"S", "k", "\0b"s, Refused::kAlways},
        {"S", "k", "x\x81", Refused::kInDoubleByte},
        {"S", "k", "a=b=c", Refused::kNever},      {"S", "k", ";c", Refused::kNever},
        {"S", "k", "[x]", Refused::kNever},        {"S", "k", " padded\t", Refused::kNever},
        {"S", "k", "\x81 ", Refused::kNever},      {"S", "k", "\x81=" + c, Refused::kNever},
    };
}

TEST(SaveComesBack, IniTableOfCodePagesAndEncodings) {
    ScratchFolder folder;
    const std::string path = folder.File("table.ini");
    for (const CodePage& page : kCodePages) {
        CodePageScope scope(page.number);
        ASSERT_TRUE(scope.Selected());
        for (const CXmlProfile::ENCODING encoding : kEncodings) {
            for (const IniCase& c : IniCases(page)) {
                CXmlProfile saved;
                AddKey(AddSection(saved, "first"), "a", "1");
                CXmlProfileSection* section = AddSection(saved, c.section);
                AddKey(section, c.key, c.value);
                AddKey(section, "after", "2");
                WriteFileBytes(path, kFormer);
                const int result = saved.SaveIni(path.c_str(), encoding);
                const std::string where = std::to_string(page.number) + " encoding " +
                                          std::to_string(encoding) + " [" + c.section + "] " +
                                          c.key + "=" + c.value;
                const Contents expected = {
                    {"first", false, {{"a", "1", false, 0, 0}}},
                    {ThroughEncoding(c.section, encoding),
                     false,
                     {{ThroughEncoding(c.key, encoding),
                       IniTrimmed(ThroughEncoding(c.value, encoding)), false, 0, 0},
                      {"after", "2", false, 0, 0}}}};
                ASSERT_NO_FATAL_FAILURE(ExpectRefusedOrComesBack(
                    IsRefused(c.refused, page, encoding), result, path, &CXmlProfile::LoadIni,
                    expected, where));
            }
        }
    }
}

// --- Random profiles -----------------------------------------------------

class RandomTexts {
public:
    RandomTexts(std::uint32_t seed, const CodePage& page) : random_(seed) {
        pieces_ = {"a",  "B",  " ",      "\t",  "&",    "<",   ">",    "\"", "'",
                   "=",  "[",  "]",      ";",   "\r",   "\n",  "\x81", "\x1A", "&amp;",
                   "\0"s, "#", page.character, page.character, "k", "x"};
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // A text of up to maxPieces pieces, empty now and then when allowed.
    std::string Text(int maxPieces, bool mayBeEmpty) {
        if (mayBeEmpty && Pick(0, 9) == 0) return "";
        std::string text;
        for (int n = Pick(1, maxPieces); n > 0; --n) {
            text += pieces_[static_cast<std::size_t>(Pick(0, static_cast<int>(pieces_.size()) - 1))];
        }
        return text;
    }

    void Fill(CXmlProfile& profile) {
        for (int s = Pick(1, 3); s > 0; --s) {
            CXmlProfileSection* section = AddSection(profile, Text(2, true), Pick(0, 3) == 0);
            for (int k = Pick(1, 3); k > 0; --k) {
                CXmlProfileKey* key = AddKey(section, Text(2, true), Text(3, true));
                key->m_bReadOnly = Pick(0, 3) == 0;
                key->m_nXsFlag = Pick(-2, 2);
                key->m_nSjFlag = Pick(-2, 2);
            }
        }
    }

private:
    std::mt19937 random_;
    std::vector<std::string> pieces_;
};

bool IsWritten(const CXmlProfileKey& key) { return !key.m_strName.empty() && !key.m_strValue.empty(); }

template <class Visit>
void ForEachWrittenKey(const CXmlProfile& profile, Visit visit) {
    for (auto* s = profile.m_Sections.First(); s != nullptr && s->m_pData != nullptr; s = s->m_pNext) {
        for (auto* k = s->m_pData->m_Keys.First(); k != nullptr && k->m_pData != nullptr;
             k = k->m_pNext) {
            if (IsWritten(*k->m_pData)) visit(*s->m_pData, *k->m_pData);
        }
    }
}

bool HasZero(const std::string& text) { return text.find('\0') != std::string::npos; }

// In an ANSI file of a double-byte code page: a two-byte character whose
// trail is '<' or '>'.
bool HasTrailTagByte(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = vevore::CharLength(text, at);
        if (length == 2 && (text[at + 1] == '<' || text[at + 1] == '>')) return true;
        at += length;
    }
    return false;
}

bool XmlCannotHold(const std::string& text, CXmlProfile::ENCODING encoding) {
    const bool ansiPairs = vevore::IsDoubleByteCodePage() && encoding != CXmlProfile::ENCODING_UNICODE;
    return HasZero(text) || vevore::EndsInLoneLeadByte(text) || (ansiPairs && HasTrailTagByte(text));
}

// What Load gives back of what Save wrote, by the reader's rules: sections
// without a name are skipped, a repeated section name ends the load (with
// failure), a repeated key name in a section is skipped.
struct XmlModel {
    bool refused = false;
    int loadResult = 1;
    Contents contents;
};

XmlModel ModelXml(const CXmlProfile& saved, CXmlProfile::ENCODING encoding) {
    XmlModel model;
    ForEachWrittenKey(saved, [&](const CXmlProfileSection& section, const CXmlProfileKey& key) {
        if (XmlCannotHold(section.m_strName, encoding) || XmlCannotHold(key.m_strName, encoding) ||
            XmlCannotHold(key.m_strValue, encoding)) {
            model.refused = true;
        }
    });
    for (auto* s = saved.m_Sections.First(); s != nullptr && s->m_pData != nullptr; s = s->m_pNext) {
        const CXmlProfileSection& section = *s->m_pData;
        std::vector<profile_contents::KeyRecord> keys;
        for (auto* k = section.m_Keys.First(); k != nullptr && k->m_pData != nullptr; k = k->m_pNext) {
            const CXmlProfileKey& key = *k->m_pData;
            if (!IsWritten(key)) continue;
            const std::string name = XmlReadBack(key.m_strName, encoding);
            bool repeated = false;
            for (const auto& earlier : keys) repeated = repeated || vevore::EqualsNoCase(earlier.name, name);
            if (repeated) continue;
            keys.push_back({name, XmlReadBack(key.m_strValue, encoding), key.m_bReadOnly != 0,
                            key.m_nXsFlag, key.m_nSjFlag});
        }
        if (keys.empty() || section.m_strName.empty()) continue;
        const std::string name = XmlReadBack(section.m_strName, encoding);
        for (const auto& earlier : model.contents) {
            if (vevore::EqualsNoCase(earlier.name, name)) {
                model.loadResult = 0;
                return model;
            }
        }
        model.contents.push_back({name, section.m_bReadOnly != 0, keys});
    }
    return model;
}

bool IniNameCannotHold(const std::string& name) {
    return name.find_first_of("\r\n"s + '\0') != std::string::npos ||
           vevore::EndsInLoneLeadByte(name) || IsIniBlank(name.front()) || IsIniBlank(name.back());
}

// What LoadIni gives back of what SaveIni wrote: the reader's entries
// stored by names, as LoadIni stores them (SetKey: a repeated section is
// one section, a repeated key takes the later value); a section without a
// name is dropped with its entries.
struct IniModel {
    bool refused = false;
    bool wroteKey = false;
    CXmlProfile loaded;
};

// The rules by bytes, in both encodings, for a key that is written (its
// name and value not empty).
bool IniCannotHold(const std::string& section, const std::string& k, const std::string& v) {
    return (!section.empty() && IniNameCannotHold(section)) || IniNameCannotHold(k) ||
           k.find('=') != std::string::npos || k[0] == '[' || k[0] == ';' ||
           v.find_first_of("\r\n"s + '\0') != std::string::npos || vevore::EndsInLoneLeadByte(v);
}

void ModelIni(const CXmlProfile& saved, CXmlProfile::ENCODING encoding, IniModel& model) {
    ForEachWrittenKey(saved, [&](const CXmlProfileSection& section, const CXmlProfileKey& key) {
        model.wroteKey = true;
        const std::string& k = key.m_strName;
        const std::string& v = key.m_strValue;
        if (IniCannotHold(section.m_strName, k, v)) model.refused = true;
        if (section.m_strName.empty()) return;
        model.loaded.SetKey(ThroughEncoding(section.m_strName, encoding).c_str(),
                            ThroughEncoding(k, encoding).c_str(),
                            IniTrimmed(ThroughEncoding(v, encoding)).c_str(), 0);
    });
}

TEST(SaveComesBack, RandomProfilesComeBackAsTheRulesSay) {
    ScratchFolder folder;
    const std::string xmlPath = folder.File("random.xml");
    const std::string iniPath = folder.File("random.ini");
    for (const CodePage& page : kCodePages) {
        CodePageScope scope(page.number);
        ASSERT_TRUE(scope.Selected());
        RandomTexts random(page.number, page);
        int xmlSaved = 0;
        int iniSaved = 0;
        for (int round = 0; round < 300; ++round) {
            CXmlProfile saved;
            random.Fill(saved);
            for (const CXmlProfile::ENCODING encoding : kEncodings) {
                const std::string where = std::to_string(page.number) + " round " +
                                          std::to_string(round) + " encoding " +
                                          std::to_string(encoding);
                const XmlModel xml = ModelXml(saved, encoding);
                WriteFileBytes(xmlPath, kFormer);
                const int xmlResult = saved.Save(xmlPath.c_str(), encoding);
                ASSERT_EQ(xmlResult, xml.refused ? 0 : 1) << where;
                if (xmlResult == 0) {
                    EXPECT_EQ(ReadFileBytes(xmlPath), kFormer) << where;
                } else {
                    ++xmlSaved;
                    CXmlProfile loaded;
                    EXPECT_EQ(loaded.Load(xmlPath.c_str(), CXmlProfile::ENCODING_AUTO), xml.loadResult)
                        << where;
                    ASSERT_TRUE(profile_contents::Read(loaded) == xml.contents)
                        << where << "\nfile: " << ReadFileBytes(xmlPath);
                }

                IniModel ini;
                ModelIni(saved, encoding, ini);
                WriteFileBytes(iniPath, kFormer);
                const int iniResult = saved.SaveIni(iniPath.c_str(), encoding);
                ASSERT_EQ(iniResult, !ini.refused && ini.wroteKey ? 1 : 0) << where;
                if (ini.refused) {
                    EXPECT_EQ(ReadFileBytes(iniPath), kFormer) << where;
                } else if (iniResult == 1) {
                    ++iniSaved;
                    CXmlProfile loaded;
                    ASSERT_EQ(loaded.LoadIni(iniPath.c_str(), CXmlProfile::ENCODING_AUTO), 1) << where;
                    ASSERT_TRUE(profile_contents::Read(loaded) == profile_contents::Read(ini.loaded))
                        << where << "\nfile: " << ReadFileBytes(iniPath);
                }
            }
        }
        // Both kinds of outcome occur: the comparison is not vacuous.
        EXPECT_GT(xmlSaved, 100) << page.number;
        EXPECT_GT(iniSaved, 15) << page.number;
        EXPECT_LT(xmlSaved, 600) << page.number;
        EXPECT_LT(iniSaved, 600) << page.number;
    }
}

}  // namespace

namespace {

// 932 and 950 spell a few characters twice; UTF-16 keeps only the
// character, and the way back picks the other spelling. An ANSI file keeps
// the bytes; a UTF-16 file cannot, so its save refuses.
TEST(SaveComesBack, CharactersSpelledTwiceRefuseOnlyUtf16Saves) {
    struct Twice {
        unsigned int codepage;
        const char* character;
    };
    const Twice kTwice[] = {{932, "\x87\x90"}, {932, "\xED\x40"}, {950, "\xA2\xA4"}};
    ScratchFolder folder;
    const std::string xmlPath = folder.File("twice.xml");
    const std::string iniPath = folder.File("twice.ini");
    for (const Twice& twice : kTwice) {
        CodePageScope scope(twice.codepage);
        ASSERT_TRUE(scope.Selected());
        const std::string value = std::string("v") + twice.character;
        // The premise: the character really comes back as other bytes.
        ASSERT_NE(ThroughEncoding(value, CXmlProfile::ENCODING_UNICODE), value) << twice.character;
        for (const CXmlProfile::ENCODING encoding : kEncodings) {
            const bool unicode = encoding == CXmlProfile::ENCODING_UNICODE;
            for (int place = 0; place < 3; ++place) {
                CXmlProfile saved;
                AddKey(AddSection(saved, place == 0 ? value : "S"), place == 1 ? value : "k",
                       place == 2 ? value : "v");
                const std::string where = std::to_string(twice.codepage) + " encoding " +
                                          std::to_string(encoding) + " place " +
                                          std::to_string(place);
                WriteFileBytes(xmlPath, kFormer);
                WriteFileBytes(iniPath, kFormer);
                EXPECT_EQ(saved.Save(xmlPath.c_str(), encoding), unicode ? 0 : 1) << where;
                EXPECT_EQ(saved.SaveIni(iniPath.c_str(), encoding), unicode ? 0 : 1) << where;
                if (unicode) {
                    EXPECT_EQ(ReadFileBytes(xmlPath), kFormer) << where;
                    EXPECT_EQ(ReadFileBytes(iniPath), kFormer) << where;
                    continue;
                }
                CXmlProfile xml, ini;
                ASSERT_EQ(xml.Load(xmlPath.c_str(), CXmlProfile::ENCODING_AUTO), 1) << where;
                ASSERT_EQ(ini.LoadIni(iniPath.c_str(), CXmlProfile::ENCODING_AUTO), 1) << where;
                EXPECT_TRUE(profile_contents::Read(xml) == profile_contents::Read(saved)) << where;
                EXPECT_TRUE(profile_contents::Read(ini) == profile_contents::Read(saved)) << where;
            }
        }
    }
}

}  // namespace

namespace {

// --- Every ending, in UTF-16 ----------------------------------------------
//
// A UTF-16 save converts its lines whole, and the conversion steps by
// characters as it finds them: a lead byte that makes no character with the
// byte after it becomes "?" alone, and that byte starts the next character.
// So a name can end, for the conversion, in a lead byte that takes the "]"
// after it as its trail (in 950 "S" 81 81), and a character spelled twice
// can start where the library sees a trail byte. For every two-byte ending
// of a section name, a key name and a value, and every byte before a few
// characters spelled twice, in each code page and both file kinds: a UTF-16
// save returns 1 exactly when what it writes comes back as documented, each
// part with "?" for every byte that is no character of the code page. The
// endings that the rules by bytes refuse in either encoding are the tables'
// above.

constexpr CXmlProfile::ENCODING kUtf16 = CXmlProfile::ENCODING_UNICODE;

enum class FileKind { kIni, kXml };

struct EndingCase {
    std::string ending;
    std::string section, key, value;
};

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (!out.empty()) out += ' ';
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Up to count two-byte characters of the selected code page that come back
// from UTF-16 as other bytes, spread over those there are.
std::vector<std::string> SpelledTwice(std::size_t count) {
    std::vector<std::string> all;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string units = vevore::platform::AnsiToUtf16(pair);
            if (vevore::CharLength(pair, 0) == 2 && units.size() == 1 && units[0] != u'?' &&
                vevore::platform::Utf16ToAnsi(units) != pair) {
                all.push_back(pair);
            }
        }
    }
    std::vector<std::string> picked;
    const std::size_t taken = std::min(count, all.size());
    for (std::size_t i = 0; i < taken; ++i) picked.push_back(all[i * all.size() / taken]);
    return picked;
}

std::vector<std::string> Endings() {
    std::vector<std::string> endings;
    for (int first = 0x80; first <= 0xFF; ++first) {
        for (int second = 0x01; second <= 0xFF; ++second) {
            endings.push_back({static_cast<char>(first), static_cast<char>(second)});
        }
    }
    for (const std::string& character : SpelledTwice(4)) {
        for (int first = 0x80; first <= 0xFF; ++first) {
            endings.push_back(static_cast<char>(first) + character);
        }
    }
    return endings;
}

// Case n of the place (0 the section name, 1 the key name, 2 the value):
// the ending on that part; names numbered, so that no two cases share one.
EndingCase CaseFor(int place, std::size_t n, const std::string& ending) {
    const std::string tag = std::to_string(n);
    return {ending, place == 0 ? "S" + tag + ending : "S", "k" + tag + (place == 1 ? ending : ""),
            "v" + (place == 2 ? ending : "")};
}

bool RulesRefuse(FileKind kind, const EndingCase& c) {
    if (kind == FileKind::kIni) return IniCannotHold(c.section, c.key, c.value);
    return XmlCannotHold(c.section, kUtf16) || XmlCannotHold(c.key, kUtf16) ||
           XmlCannotHold(c.value, kUtf16);
}

std::string SectionReadBack(FileKind kind, const EndingCase& c) {
    return kind == FileKind::kIni ? ThroughEncoding(c.section, kUtf16) : XmlReadBack(c.section, kUtf16);
}

profile_contents::KeyRecord KeyReadBack(FileKind kind, const EndingCase& c) {
    if (kind == FileKind::kXml) {
        return {XmlReadBack(c.key, kUtf16), XmlReadBack(c.value, kUtf16), false, 0, 0};
    }
    return {ThroughEncoding(c.key, kUtf16), IniTrimmed(ThroughEncoding(c.value, kUtf16)), false, 0, 0};
}

// The case's profile: a first section, then the case's key.
void FillWith(CXmlProfile& profile, const EndingCase& c) {
    AddKey(AddSection(profile, "first"), "a", "1");
    AddKey(AddSection(profile, c.section), c.key, c.value);
}

Contents ReadBackOf(FileKind kind, const EndingCase& c) {
    return {{"first", false, {{"a", "1", false, 0, 0}}},
            {SectionReadBack(kind, c), false, {KeyReadBack(kind, c)}}};
}

// True when text alone comes back from a UTF-16 file as documented: its
// bytes, less those that are no character, each of which reads as "?".
bool ReadsBackAsDocumented(const std::string& text) {
    const std::string back = ThroughEncoding(text, kUtf16);
    if (back.size() != text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (back[i] != text[i] && back[i] != '?') return false;
    }
    return true;
}

// What LoadIni reads of the lines that SaveIni writes for the case,
// converted to UTF-16 whole.
Contents IniLinesReadBack(const EndingCase& c) {
    const std::string text =
        "[first]\r\na=1\r\n\r\n[" + c.section + "]\r\n" + c.key + "=" + c.value + "\r\n";
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : vevore::platform::AnsiToUtf16(text)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    CXmlProfile loaded;
    loaded.LoadInitMem(bytes);
    return profile_contents::Read(loaded);
}

// Each part reads back as documented alone, and an INI file's lines, read
// as a whole, give back the same sections and keys. (An XML file's lines
// are judged by their load below.)
bool ComesBack(FileKind kind, const EndingCase& c) {
    if (!ReadsBackAsDocumented(c.section) || !ReadsBackAsDocumented(c.key) ||
        !ReadsBackAsDocumented(c.value)) {
        return false;
    }
    return kind == FileKind::kXml || IniLinesReadBack(c) == ReadBackOf(kind, c);
}

int SaveAs(FileKind kind, CXmlProfile& profile, const std::string& path) {
    return kind == FileKind::kIni ? profile.SaveIni(path.c_str(), kUtf16)
                                  : profile.Save(path.c_str(), kUtf16);
}

int LoadAs(FileKind kind, CXmlProfile& profile, const std::string& path) {
    return kind == FileKind::kIni ? profile.LoadIni(path.c_str(), CXmlProfile::ENCODING_AUTO)
                                  : profile.Load(path.c_str(), CXmlProfile::ENCODING_AUTO);
}

// The endings of the cases that a save returns `result` for when each is
// saved alone: the first few, and how many.
std::string SavedAloneWith(int result, FileKind kind, const std::vector<EndingCase>& cases,
                           const std::string& path) {
    std::size_t count = 0;
    std::string first;
    for (const EndingCase& c : cases) {
        CXmlProfile profile;
        FillWith(profile, c);
        if (SaveAs(kind, profile, path) != result) continue;
        if (++count <= 5) first += " [" + Hex(c.ending) + "]";
    }
    return count == 0 ? "" : std::to_string(count) + " of " + std::to_string(cases.size()) + ":" + first;
}

class Utf16Endings : public ::testing::TestWithParam<unsigned int> {};

TEST_P(Utf16Endings, SaveReturnsOneExactlyWhenItsLinesComeBack) {
    CodePageScope scope(GetParam());
    ASSERT_TRUE(scope.Selected());
    ScratchFolder folder;
    const std::vector<std::string> endings = Endings();
    const char* const kPlaces[] = {"section name", "key name", "value"};
    for (const FileKind kind : {FileKind::kIni, FileKind::kXml}) {
        const std::string path = folder.File(kind == FileKind::kIni ? "endings.ini" : "endings.xml");
        for (int place = 0; place < 3; ++place) {
            const std::string where = std::string(kind == FileKind::kIni ? "INI " : "XML ") +
                                      kPlaces[place] + " endings";
            std::vector<EndingCase> back, notBack;
            for (std::size_t n = 0; n < endings.size(); ++n) {
                EndingCase c = CaseFor(place, n, endings[n]);
                if (RulesRefuse(kind, c)) continue;
                (ComesBack(kind, c) ? back : notBack).push_back(std::move(c));
            }
            EXPECT_EQ(SavedAloneWith(1, kind, notBack, path), "")
                << where << " that do not come back, saved";

            // Those that come back, saved together, load as they read back.
            CXmlProfile together;
            Contents expected;
            CXmlProfileSection* shared = place == 0 ? nullptr : AddSection(together, "S");
            if (shared != nullptr) expected.push_back({"S", false, {}});
            for (const EndingCase& c : back) {
                AddKey(shared != nullptr ? shared : AddSection(together, c.section), c.key, c.value);
                if (shared == nullptr) expected.push_back({SectionReadBack(kind, c), false, {}});
                expected.back().keys.push_back(KeyReadBack(kind, c));
            }
            if (SaveAs(kind, together, path) != 1) {
                ADD_FAILURE() << where << " that come back, refused alone: "
                              << SavedAloneWith(0, kind, back, path);
                continue;
            }
            CXmlProfile loaded;
            ASSERT_EQ(LoadAs(kind, loaded, path), 1) << where;
            const Contents read = profile_contents::Read(loaded);
            EXPECT_EQ(read.size(), expected.size()) << where;
            for (std::size_t i = 0; i < read.size() && i < expected.size(); ++i) {
                if (read[i] == expected[i]) continue;
                ADD_FAILURE() << where << ": section " << i << " \"" << read[i].name
                              << "\" loads otherwise than it reads back";
                break;
            }
            EXPECT_GT(back.size(), 15000u) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachCodePage, Utf16Endings,
                         ::testing::Values(932u, 936u, 949u, 950u, 1252u));

}  // namespace

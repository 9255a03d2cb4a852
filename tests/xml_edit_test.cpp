// The in-place edit of an XML profile's value (vevore/xml_value_splice.h),
// against the plain form it stands in for: Load, SetKey, Save. For random
// profiles, written by Save and written by hand in other layouts, in three
// code pages: a load of the edited bytes reads what a load of the saved
// profile reads, the edit is offered only where the plain form would not
// refuse, and on a file Save wrote the edited bytes are Save's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <vevore/vevore.h>

#include "tests/code_page_scope.h"
#include "tests/profile_contents.h"
#include "tests/scratch_files.h"

namespace {

using namespace std::string_literals;
using vevore_test::CodePageScope;
using vevore_test::ReadFileBytes;
using vevore_test::ScratchFolder;
using vevore_test::WriteFileBytes;

// What the plain form does with the file: load, refuse, set, save.
struct PlainResult {
    profile_contents::Contents loaded;  // the load of the original
    int counters[3] = {};               // what it skipped
    bool refused = false;  // a tool would not rewrite it (the load skipped something)
    bool settable = false; // the section and key exist and are not read-only
    bool saved = false;    // SetKey and Save succeeded
    std::string saved_bytes;
    profile_contents::Contents reloaded;  // the load of the saved file
};

bool SkippedSomething(CXmlProfile& profile) {
    return profile.m_nDupKeys != 0 || profile.m_nBadKeys != 0 || profile.m_bDupSection != 0 ||
           !profile.Validate();
}

PlainResult RunPlain(const ScratchFolder& folder, const std::string& bytes,
                     const std::string& section, const std::string& key,
                     const std::string& value) {
    PlainResult result;
    const std::string in = folder.File("plain-in.xml");
    const std::string out = folder.File("plain-out.xml");
    WriteFileBytes(in, bytes);
    CXmlProfile profile;
    profile.Load(in.c_str(), CXmlProfile::ENCODING_AUTO);
    result.loaded = profile_contents::Read(profile);
    result.counters[0] = profile.m_nDupKeys;
    result.counters[1] = profile.m_nBadKeys;
    result.counters[2] = profile.m_bDupSection;
    result.refused = SkippedSomething(profile);
    CXmlProfile::SectionNode* sectionNode = profile.FindSection(section.c_str());
    CXmlProfile::KeyNode* keyNode =
        sectionNode != nullptr ? profile.FindKey(sectionNode, key.c_str()) : nullptr;
    result.settable = keyNode != nullptr && !profile.GetReadOnly(sectionNode) &&
                      !profile.GetReadOnly(keyNode);
    if (!result.settable) return result;
    profile.SetKey(section.c_str(), key.c_str(), value.c_str(), 0);
    result.saved = profile.Save(out.c_str(), CXmlProfile::ENCODING_ANSI) != 0;
    if (!result.saved) return result;
    result.saved_bytes = ReadFileBytes(out);
    CXmlProfile reloaded;
    reloaded.Load(out.c_str(), CXmlProfile::ENCODING_AUTO);
    result.reloaded = profile_contents::Read(reloaded);
    return result;
}

struct SpliceResult {
    bool used = false;  // offered, and the load skipped nothing (as the tool requires)
    std::string bytes;
    std::vector<std::string> sections;  // what the splice's own load read: sections
    int counters[3] = {};               // and what it skipped
    profile_contents::Contents reloaded;  // the load of the edited bytes
};

std::vector<std::string> SectionNames(const CXmlProfile& profile) {
    std::vector<std::string> names;
    for (auto* node = profile.m_Sections.First(); node != nullptr && node->m_pData != nullptr;
         node = node->m_pNext) {
        names.push_back(node->m_pData->m_strName);
    }
    return names;
}

std::vector<std::string> SectionNames(const profile_contents::Contents& contents) {
    std::vector<std::string> names;
    for (const auto& section : contents) names.push_back(section.name);
    return names;
}

SpliceResult RunSplice(const ScratchFolder& folder, const std::string& bytes,
                       const std::string& section, const std::string& key,
                       const std::string& value) {
    SpliceResult result;
    CXmlProfile loaded;
    std::optional<vevore::ByteSplice> splice =
        vevore::SpliceXmlValue(loaded, bytes, section, key, value);
    result.sections = SectionNames(loaded);
    result.counters[0] = loaded.m_nDupKeys;
    result.counters[1] = loaded.m_nBadKeys;
    result.counters[2] = loaded.m_bDupSection;
    result.used = splice.has_value() && !SkippedSomething(loaded);
    if (!result.used) return result;
    result.bytes = bytes;
    result.bytes.replace(splice->begin, splice->end - splice->begin, splice->text);
    const std::string edited = folder.File("spliced.xml");
    WriteFileBytes(edited, result.bytes);
    CXmlProfile reloaded;
    reloaded.Load(edited.c_str(), CXmlProfile::ENCODING_AUTO);
    result.reloaded = profile_contents::Read(reloaded);
    return result;
}

struct KeyModel {
    std::string name, value;
    bool read_only;
    int xs_flag;
};
struct SectionModel {
    std::string name;
    bool read_only;
    std::vector<KeyModel> keys;
};
using Model = std::vector<SectionModel>;

// Characters of names and values, each whole in its code page: the markup
// bytes, a blank, and letters of both cases and beyond ASCII.
std::vector<std::string> Characters(unsigned codepage) {
    std::vector<std::string> chars = {"a", "A", "b", "B", " ", "&", "<", ">", "\"", "'",
                                      "=", "/", "&amp;", "1"};
    if (codepage == 1252) chars.insert(chars.end(), {"\xE9", "\xC9"});
    if (codepage == 65001) chars.insert(chars.end(), {"\xC3\xA9", "\xC3\x89", "\xE2\x82\xAC"});
    if (codepage == 936) chars.insert(chars.end(), {"\xB0\xA1", "\xC4\xE3", "\x81\x40", "\xFE\x7E"});
    return chars;
}

class Generator {
public:
    Generator(unsigned codepage, unsigned seed) : chars_(Characters(codepage)), random_(seed) {}

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool OneIn(int n) { return Below(n) == 0; }

    std::string Text(int most) {
        std::string text;
        const int count = 1 + Below(most);
        for (int i = 0; i < count; ++i) text += chars_[static_cast<std::size_t>(Below(static_cast<int>(chars_.size())))];
        return text;
    }
    // Short names from a few letters, so that names repeat in another case.
    std::string Name() {
        static const char* const kNames[] = {"k", "K", "key", "KEY", "a b", "x&y"};
        return OneIn(3) ? Text(3) : kNames[Below(6)];
    }

    // Every other model numbers its names: few repeat there, so that most
    // loads skip nothing.
    Model MakeModel() {
        Model model;
        const bool numbered = OneIn(2);
        const int sections = 1 + Below(4);
        for (int s = 0; s < sections; ++s) {
            SectionModel section{Name() + (numbered ? std::to_string(s) : ""), OneIn(8), {}};
            const int keys = 1 + Below(5);
            for (int k = 0; k < keys; ++k) {
                section.keys.push_back(
                    {Name() + (numbered ? std::to_string(k) : ""), Text(6), OneIn(8), Below(3)});
            }
            model.push_back(section);
        }
        return model;
    }

    // A profile written by hand: blanks, line breaks and comments between
    // and inside tags, attributes in any order, extra attributes, other
    // elements, references written for more than the markup.
    std::string HandWritten(const Model& model) {
        std::string text = OneIn(2) ? "<?xml version=\"1.0\"?>\n" : "";
        text += "<profile" + Blank() + ">" + Between();
        for (const SectionModel& section : model) {
            std::vector<std::string> attributes = {Attribute("name", section.name)};
            if (section.read_only) attributes.push_back(Attribute("readonly", "1"));
            text += "<section" + Attributes(attributes) + ">" + Between();
            for (const KeyModel& key : section.keys) {
                attributes = {Attribute("name", key.name), Attribute("value", key.value)};
                if (key.read_only) attributes.push_back(Attribute("readonly", "1"));
                attributes.push_back(Attribute("xsflag", std::to_string(key.xs_flag)));
                if (OneIn(4)) attributes.push_back(Attribute("note", Text(3)));
                if (OneIn(20)) attributes.erase(attributes.begin() + Below(2));  // a bad key
                text += "<key" + Attributes(attributes);
                text += OneIn(3) ? ">" + std::string(OneIn(2) ? " text " : "") + "</key>" : "/>";
                text += Between();
                if (OneIn(10)) text += "<other value=\"x\"/>" + Between();
            }
            text += "</section>" + Between();
        }
        return text + "</profile>\r\n";
    }

private:
    std::string Blank() {
        static const char* const kBlanks[] = {"", " ", "  ", "\t", "\r\n  ", "\n"};
        return kBlanks[Below(6)];
    }
    std::string Between() {
        std::string text = Blank();
        if (OneIn(5)) text += "<!-- a comment -->" + Blank();
        return text;
    }
    std::string Attribute(const std::string& name, const std::string& value) {
        // Single quotes now and then: the reader still reads up to a '"'.
        const char quote = OneIn(15) ? '\'' : '"';
        return name + "=" + quote + Escaped(value) + quote;
    }
    std::string Attributes(std::vector<std::string> attributes) {
        std::shuffle(attributes.begin(), attributes.end(), random_);
        std::string text;
        for (const std::string& attribute : attributes) text += (OneIn(4) ? "  " : " ") + attribute;
        return text + Blank();
    }
    std::string Escaped(const std::string& value) {
        std::string text;
        for (char c : value) {
            switch (c) {
                case '&': text += OneIn(4) ? "&" : "&amp;"; break;
                case '<': text += "&lt;"; break;
                case '>': text += "&gt;"; break;
                case '"': text += "&quot;"; break;
                default: text += c;
            }
        }
        return text;
    }

    std::vector<std::string> chars_;
    std::mt19937 random_;
};

std::string SavedBy(const ScratchFolder& folder, const Model& model) {
    CXmlProfile profile;
    for (const SectionModel& section : model) {
        for (const KeyModel& key : section.keys) {
            CXmlProfile::KeyNode* node =
                profile.SetKey(section.name.c_str(), key.name.c_str(), key.value.c_str(), 0);
            if (node != nullptr) {
                node->m_pData->m_nXsFlag = key.xs_flag;
                if (key.read_only) profile.SetReadOnly(node, 1);
            }
        }
        if (section.read_only) profile.SetReadOnly(profile.FindSection(section.name.c_str()), 1);
    }
    const std::string path = folder.File("model.xml");
    if (!profile.Save(path.c_str(), CXmlProfile::ENCODING_ANSI)) return std::string();
    return ReadFileBytes(path);
}

// A name of the model in a case of its own now and then (names match in
// any case), or one that is not there.
std::string Pick(Generator& generator, const std::string& name) {
    if (generator.OneIn(10)) return name + "zz";
    std::string picked = name;
    if (generator.OneIn(3)) {
        for (char& c : picked) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return picked;
}

struct Tally {
    int used = 0, saved_files_used = 0;
};

void CheckOne(const ScratchFolder& folder, Generator& generator, const std::string& bytes,
              const Model& model, bool written_by_save, Tally& tally) {
    const SectionModel& section = model[static_cast<std::size_t>(generator.Below(static_cast<int>(model.size())))];
    const KeyModel& key = section.keys[static_cast<std::size_t>(generator.Below(static_cast<int>(section.keys.size())))];
    const std::string sectionName = Pick(generator, section.name);
    const std::string keyName = Pick(generator, key.name);
    // Now and then a value ending in a lone lead byte, which no save writes.
    const std::string value = generator.Text(8) + (generator.OneIn(10) ? "\xB0" : "");

    SCOPED_TRACE("file:\n" + bytes + "\nset [" + sectionName + "] " + keyName + " = " + value);
    const PlainResult plain = RunPlain(folder, bytes, sectionName, keyName, value);
    const SpliceResult splice = RunSplice(folder, bytes, sectionName, keyName, value);
    ASSERT_EQ(splice.sections, SectionNames(plain.loaded)) << "the splice's load differs from Load";
    ASSERT_TRUE(std::equal(splice.counters, splice.counters + 3, plain.counters))
        << "the splice's load skipped other things than Load";
    if (splice.used) {
        ++tally.used;
        ASSERT_FALSE(plain.refused);
        ASSERT_TRUE(plain.settable);
        ASSERT_TRUE(plain.saved) << "spliced what Save refuses to write";
        ASSERT_EQ(splice.reloaded, plain.reloaded);
    }
    if (written_by_save && plain.saved && !plain.refused) {
        ASSERT_TRUE(splice.used) << "a file Save wrote must be edited in place";
        ++tally.saved_files_used;
        ASSERT_EQ(splice.bytes, plain.saved_bytes);
    }
}

void CheckRandomProfiles(unsigned codepage) {
    CodePageScope scope(codepage);
    ASSERT_TRUE(scope.Selected());
    ScratchFolder folder;
    Generator generator(codepage, 1000 + codepage);
    Tally tally;
    for (int round = 0; round < 300; ++round) {
        const Model model = generator.MakeModel();
        const std::string saved = SavedBy(folder, model);
        if (!saved.empty()) {
            ASSERT_NO_FATAL_FAILURE(CheckOne(folder, generator, saved, model, true, tally));
        }
        ASSERT_NO_FATAL_FAILURE(
            CheckOne(folder, generator, generator.HandWritten(model), model, false, tally));
    }
    // Both kinds of file were edited in place often enough to mean something.
    EXPECT_GT(tally.saved_files_used, 50);
    EXPECT_GT(tally.used - tally.saved_files_used, 50);
}

TEST(XmlEditTest, SplicedValueLoadsAsSetKeyAndSaveIn1252) { CheckRandomProfiles(1252); }
TEST(XmlEditTest, SplicedValueLoadsAsSetKeyAndSaveIn65001) { CheckRandomProfiles(65001); }
TEST(XmlEditTest, SplicedValueLoadsAsSetKeyAndSaveIn936) { CheckRandomProfiles(936); }

// What the splice leaves to the plain form, each for its own reason.
TEST(XmlEditTest, LeavesToLoadAndSave) {
    CodePageScope scope(1252);
    const std::string plain =
        "<profile><section name=\"s\"><key name=\"k\" value=\"v\"/></section></profile>";
    struct Case {
        const char* why;
        std::string bytes, section, key, value;
    } cases[] = {
        {"a new key", plain, "s", "new", "x"},
        {"a new section", plain, "t", "k", "x"},
        {"a read-only key",
         "<profile><section name=\"s\"><key name=\"k\" value=\"v\" readonly=\"1\"/></section></profile>",
         "s", "k", "x"},
        {"a read-only section",
         "<profile><section name=\"s\" readonly=\"1\"><key name=\"k\" value=\"v\"/></section></profile>",
         "s", "k", "x"},
        {"UTF-16", "\xFF\xFE<\0p\0>\0"s, "s", "k", "x"},
        {"a zero byte", plain + std::string(1, '\0'), "s", "k", "x"},
        {"a single-quoted value",
         "<profile><section name=\"s\"><key name=\"k\" value='v' x=\"1\"/></section></profile>",
         "s", "k", "x"},
        {"a value without its closing quote",
         "<profile><section name=\"s\"><key name=\"k\" value=\"v /></section></profile>", "s",
         "k", "x "},
        {"a value in a tag with a stray <",
         "<profile><section name=\"s\"><key name=\"k\" < value=\"v\"/></section></profile>",
         "s", "k", "x"},
        {"a value Save cannot write", plain, "s", "k", std::string("x\0y", 3)},
    };
    for (const Case& c : cases) {
        CXmlProfile loaded;
        EXPECT_FALSE(vevore::SpliceXmlValue(loaded, c.bytes, c.section, c.key, c.value))
            << c.why;
    }
}

// Save fails on a profile holding a text that cannot come back, here a value
// that ends in a lone lead byte (its tag lacks the closing quote); the edit
// must not succeed where that save would fail.
TEST(XmlEditTest, LeavesAProfileSaveRefusesToLoadAndSave) {
    CodePageScope scope(936);
    ASSERT_TRUE(scope.Selected());
    const std::string bytes =
        "<profile><section name=\"s\"><key name=\"k\" value=\"v\"/>"
        "<key name=\"j\" value=\"a\xB0/></section></profile>";
    ScratchFolder folder;
    const PlainResult plain = RunPlain(folder, bytes, "s", "k", "x");
    ASSERT_TRUE(plain.settable);
    ASSERT_FALSE(plain.refused);
    ASSERT_FALSE(plain.saved);
    CXmlProfile loaded;
    EXPECT_FALSE(vevore::SpliceXmlValue(loaded, bytes, "s", "k", "x"));
}

}  // namespace

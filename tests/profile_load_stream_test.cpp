// CXmlProfile::Load reads the document without an element tree; what it
// loads must equal what a walk over Parse's tree loads, in every case the
// tolerant reader allows. Checked on the cases where the element path is
// easy to get wrong, and on random documents against the tree-walking
// reference loader.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vevore/vevore.h>

#include "tests/profile_file_test_util.h"
#include "tests/profile_reference_loader.h"

namespace {

using profile_file_test::CodePageScope;
using profile_file_test::Describe;
using profile_file_test::ScratchFolder;
using profile_file_test::WriteFileBytes;

// One load boiled down to what the tests compare. The profile itself is gone by the time two
// outcomes meet, so contents holds the text that Describe made of it.
struct Outcome {
    int result;
    std::string contents;
    int dupKeys, badKeys, dupSection;
};

Outcome StreamingLoad(const std::string& path, int skipDupKeys,
                      CXmlProfile::ENCODING encoding = CXmlProfile::ENCODING_AUTO) {
    CXmlProfile profile;
    // The setting has to be in place before the load, because repeated keys are dropped or kept
    // while the keys are being added.
    profile.m_bSkipDupKeys = skipDupKeys;
    const int result = profile.Load(path.c_str(), encoding);
    // The braces fill Outcome by position. Swapping two of the int counters would still compile,
    // so this order must follow the declaration.
    return {result, Describe(profile), profile.m_nDupKeys, profile.m_nBadKeys, profile.m_bDupSection};
}

// Takes the same steps as StreamingLoad apart from the loader call, so a difference between the
// two outcomes can only come from the loaders.
Outcome ReferenceLoad(const std::string& path, int skipDupKeys,
                      CXmlProfile::ENCODING encoding = CXmlProfile::ENCODING_AUTO) {
    CXmlProfile profile;
    profile.m_bSkipDupKeys = skipDupKeys;
    // The reference loader needs a fresh profile: it finds repeated sections by looking them up in
    // the profile itself, so a leftover section would make it return 0.
    const int result = profile_reference::Load(profile, path.c_str(), encoding);
    return {result, Describe(profile), profile.m_nDupKeys, profile.m_nBadKeys, profile.m_bDupSection};
}

// Uses EXPECT for each field so that one run reports every difference. The text names the input in
// each message: a case label, or the whole random document.
void ExpectSameOutcome(const Outcome& streamed, const Outcome& reference, const std::string& text) {
    EXPECT_EQ(streamed.result, reference.result) << text;
    EXPECT_EQ(streamed.contents, reference.contents) << text;
    EXPECT_EQ(streamed.dupKeys, reference.dupKeys) << text;
    EXPECT_EQ(streamed.badKeys, reference.badKeys) << text;
    EXPECT_EQ(streamed.dupSection, reference.dupSection) << text;
}

// A key with an empty name or value is counted as bad and not stored, so both are filled in here.
const char kKey[] = "<key name=\"k\" value=\"v\"/>";

// The contents are written in Describe's form. An empty string means that no key was loaded,
// although the load itself still succeeds.
struct PathCase {
    const char* what;
    std::string text;
    const char* contents;
};

// Each case turns on one rule of the element path: which tag names the
// root, where a start tag attaches, when an end tag goes up.
TEST(ProfileLoadStream, FollowsTheElementPathOfTheTree) {
    // A std::string copy is needed because + cannot join a string literal to the char array kKey.
    const std::string key = kKey;
    // A section shows up only once it has a usable key. In the "any end tag" case, </other> closes
    // section a before it gets one, so section b becomes the root's child and only "b{k=v}"
    // remains.
    const PathCase cases[] = {
        {"an empty tag leaves the root unnamed", "<><profile><section name=\"a\">" + key, "a{k=v}"},
        {"a blank-led root tag is trimmed", "< profile ><section name=\"a\">" + key, "a{k=v}"},
        {"end tags before the root go nowhere", "</x></y><profile><section name=\"a\">" + key,
         "a{k=v}"},
        {"skipped constructs are no elements",
         "<?xml?><!DOCTYPE x><profile><!-- c --><section name=\"a\"><!-- d -->" + key, "a{k=v}"},
        {"a second top-level element is a child of the root",
         "<profile></profile><section name=\"a\">" + key + "</section>", "a{k=v}"},
        {"an empty-element root keeps taking children",
         "<profile/><section name=\"a\">" + key, "a{k=v}"},
        {"any end tag closes the current element",
         "<profile><section name=\"a\"></other><section name=\"b\">" + key, "b{k=v}"},
        {"a stray > opens an unnamed element, so what follows sits a level deeper",
         "<profile><section name=\"a\">x > y" + key + "</section><section name=\"b\">" + key,
         ""},
        {"a stray > at the root level is an element that an end tag closes",
         "<profile>>" + key + "</x><section name=\"c\">" + key, "c{k=v}"},
        {"\"</>\" is an empty-element tag, not an end tag",
         "<profile>>" + key + "</><section name=\"c\">" + key, ""},
        {"a child whose content begins with a blank has no name",
         "<profile>< section name=\"a\">" + key + "</section><section name=\"b\">" + key,
         "b{k=v}"},
        {"an inner < stays in the tag, which runs to the next >",
         "<profile><section name=\"a\" <x>" + key, "a{k=v}"},
        {"an inner < tag ending in /> is an empty element",
         "<profile><section name=\"a\" <key name=\"x\" value=\"1\"/>" + key, ""},
        {"a > inside a quoted value ends the tag; the rest opens an unnamed element",
         "<profile><section name=\"a>b\">" + key + "</x>" + key, "a{k=v}"},
        {"missing end tags are tolerated", "<profile><section name=\"a\">" + key, "a{k=v}"},
        {"deeper elements are not keys",
         "<profile><section name=\"a\"><g>" + key + "</g><key name=\"n\" value=\"w\"/>", "a{n=w}"},
        {"the root's name decides", "<Profile><section name=\"a\">" + key, ""},
    };
    ScratchFolder folder;
    const std::string path = folder.File("path.xml");
    for (const PathCase& c : cases) {
        WriteFileBytes(path, c.text);
        const Outcome streamed = StreamingLoad(path, 1);
        ExpectSameOutcome(streamed, ReferenceLoad(path, 1), c.what);
        // Agreement alone would miss a rule that both loaders get wrong in the same way, so the
        // contents are also checked against a literal.
        EXPECT_EQ(streamed.contents, c.contents) << c.what;
        // A document with nothing to load is still a success. Even a root of another name, such as
        // "Profile", returns 1 with no contents.
        EXPECT_EQ(streamed.result, 1) << c.what;
    }
}

// Fragments that steer the reader and the profile rules: vocabulary in and
// out of place, repeated names in two cases, references, odd tags and the
// bytes that end or start tags in the wrong places.
std::string RandomDocument(std::mt19937& random) {
    // "<profile>" is listed twice to make a usable root more likely. The names \xC4\x80 and
    // \xC4\x81 are one letter in two cases in UTF-8, but two different double-byte characters in
    // code page 936.
    static const std::vector<std::string> fragments = {
        "<profile>", "<profile>", "</profile>", "<section name=\"a\">", "<section name=\"A\">",
        "<section name=\"b\" readonly=\"1\">", "<section name=\"\">", "<section>", "</section>",
        "<section name=\"c\"/>", "<key name=\"k\" value=\"v\"/>", "<key name=\"K\" value=\"w\"/>",
        "<key name=\"x\" value=\"1\" readonly=\"-3\" xsflag=\"7\" sjflag=\" -2\"/>",
        "<key name=\"e\" value=\"\"/>", "<key value=\"n\"/>", "<key name=\"r\" value=\"&lt;&amp;&quot;\"/>",
        "<key name=\"readonly=\" value=\"name=&quot;z\"/>", "<key name=\"q\" value=\"a>b\"/>",
        "<key name=\"t\" value=\"v\">", "</key>", "<note>", "</note>", "<>", "</>", ">", "<",
        "< key name=\"s\" value=\"v\"/>", "<!-- > -->", "<?x?>", "text", " ", "\r\n\t", "/",
        "\"", "=", "<key name=\"\xC4\x80\" value=\"\xC4\x81\"/>", "<key name=\"\xC4\x81\" value=\"u\"/>",
        "<key name=\"\x81\" value=\"\x81\"\"/>"};
    std::string text;
    // Gives 0 to 29 fragments, so an empty document can occur too. The standard fixes mt19937's
    // sequence, and plain % keeps the documents the same with every library, which its
    // distributions would not promise.
    const int count = static_cast<int>(random() % 30);
    for (int i = 0; i < count; ++i) text += fragments[random() % fragments.size()];
    return text;
}

TEST(ProfileLoadStream, AgreesWithTheTreeWalkOnRandomDocuments) {
    ScratchFolder folder;
    const std::string path = folder.File("random.xml");
    // The generator is created once, outside the code page loop, so the second code page gets new
    // documents and not a repeat of the first 1500.
    std::mt19937 random(20240611);
    for (const unsigned int codePage : {65001u, 936u}) {
        CodePageScope scope(codePage);
        // Without the code page in force, the rounds below would test some other one, so the test
        // stops here.
        ASSERT_TRUE(scope.Selected());
        for (int round = 0; round < 1500; ++round) {
            const std::string text = RandomDocument(random);
            WriteFileBytes(path, text);
            // Alternates the setting, which gives each code page 750 rounds that keep repeated
            // keys and 750 that skip them.
            const int skip = static_cast<int>(round % 2);
            ExpectSameOutcome(StreamingLoad(path, skip), ReferenceLoad(path, skip), text);
            // Stops at the first document that differs, since EXPECT carries on by itself and each
            // failure prints a whole document.
            if (HasFailure()) return;
        }
    }
}

TEST(ProfileLoadStream, AgreesWithTheTreeWalkOnUtf16AndOddVocabulary) {
    ScratchFolder folder;
    const std::string path = folder.File("odd.xml");
    // With the short vocabulary set below, <key> and <section> are ordinary unknown elements here,
    // so y and section b must not be loaded.
    const std::string text = std::string("<p><s n=\"a\" ro=\"1\"><k n=\"x\" v=\"1\"/><k n=\"x\" v=\"2\"/>") +
                             "<key name=\"y\" value=\"3\"/></s><section name=\"b\">" + kKey + "</p>";
    WriteFileBytes(path, profile_file_test::AsciiToUtf16File(text));
    auto configure = [](CXmlProfile& profile) {
        // The strings go in the order profile, section, key, name, value, readonly, xsflag,
        // sjflag. The last two keep their default names.
        profile_file_test::SetVocabulary(profile, {"p", "s", "k", "n", "v", "ro", "xsflag", "sjflag"});
    };
    CXmlProfile streamed;
    // The vocabulary must be set before the load, because element names are compared while the
    // document is read.
    configure(streamed);
    EXPECT_EQ(streamed.Load(path.c_str(), CXmlProfile::ENCODING_AUTO), 1);
    CXmlProfile reference;
    configure(reference);
    EXPECT_EQ(profile_reference::Load(reference, path.c_str(), CXmlProfile::ENCODING_AUTO), 1);
    EXPECT_EQ(Describe(streamed), "a(ro1){x=1}");
    EXPECT_EQ(Describe(streamed), Describe(reference));
    // The second x is dropped because a new profile skips repeated keys. The <key> element is not
    // counted as bad, since its name is not in the vocabulary.
    EXPECT_EQ(streamed.m_nDupKeys, 1);
    EXPECT_EQ(streamed.m_nBadKeys, 0);
}

}  // namespace

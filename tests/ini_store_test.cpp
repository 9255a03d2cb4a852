// The indexed store that LoadIni, LoadInitMem and SetKeys use must give
// exactly what plain SetKey calls give: compared here on random profiles
// (read-only sections and keys, repeated and empty names, letter case,
// value limits) and random requests.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "profile/indexed_store.h"
#include "formats/ini_reader.h"
#include "formats/ini_store.h"
#include "tests/ini_test_util.h"

namespace {

// Names differing only in case, in ASCII and beyond it, and empty ones.
const std::vector<std::string> kSectionNames = {"A", "a", "B", "\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", ""};
const std::vector<std::string> kKeyNames = {"k", "K", "x", "", "\xC3\xA9", "\xC3\x89"};

struct KeySpec {
    std::string name, value;
    int readOnly;
};
struct SectionSpec {
    std::string name;
    int readOnly;
    std::vector<KeySpec> keys;
};
struct Request {
    bool select;  // else a Set
    std::string name, value;
    int readOnly;
};

template <class T>
const T& Pick(std::mt19937& random, const std::vector<T>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

std::string RandomValue(std::mt19937& random) {
    return std::string(std::uniform_int_distribution<int>(0, 5)(random),
                       static_cast<char>('a' + std::uniform_int_distribution<int>(0, 3)(random)));
}

// A starting profile built past SetKey, so that it can hold what only the
// XML load or a host makes: repeated names, empty names, read-only flags.
std::vector<SectionSpec> RandomStart(std::mt19937& random) {
    std::vector<SectionSpec> sections(std::uniform_int_distribution<int>(0, 4)(random));
    for (SectionSpec& section : sections) {
        section.name = Pick(random, kSectionNames);
        section.readOnly = random() % 4 == 0;
        section.keys.resize(std::uniform_int_distribution<int>(0, 3)(random));
        for (KeySpec& key : section.keys) {
            key = {Pick(random, kKeyNames), RandomValue(random), random() % 3 == 0 ? 2 : 0};
        }
    }
    return sections;
}

void Build(CXmlProfile& profile, const std::vector<SectionSpec>& sections) {
    for (const SectionSpec& spec : sections) {
        auto* section = new CXmlProfileSection;
        section->m_strName = spec.name;
        section->m_bReadOnly = spec.readOnly;
        profile.m_Sections.AddTail(section);
        for (const KeySpec& key : spec.keys) {
            auto* record = new CXmlProfileKey(key.name.c_str(), key.value.c_str(), key.readOnly);
            record->m_nXsFlag = 7;
            section->m_Keys.AddTail(record);
        }
    }
}

TEST(IniIndexedStore, GivesExactlyTheResultsOfSetKey) {
    std::mt19937 random(20240305);
    const std::int32_t limits[] = {0, 2, -1};
    for (int round = 0; round < 400; ++round) {
        const std::vector<SectionSpec> start = RandomStart(random);
        CXmlProfile plain, indexed;
        Build(plain, start);
        Build(indexed, start);
        plain.m_nMaxValueLen = indexed.m_nMaxValueLen = limits[round % 3];

        vevore::IndexedStore store(indexed);
        std::string section;
        for (int step = 0; step < 40; ++step) {
            if (random() % 5 == 0) {
                section = Pick(random, kSectionNames);
                // The size hint, right, short or far too large, changes no result.
                store.SelectSection(section, random() % 3 == 0 ? 0 : random() % 100);
                continue;
            }
            const std::string key = Pick(random, kKeyNames);
            const std::string value = RandomValue(random);
            const int readOnly = random() % 3 == 0 ? 3 : 0;
            const bool storedPlain =
                plain.SetKey(section.c_str(), key.c_str(), value.c_str(), readOnly) != nullptr;
            const bool storedIndexed = store.Set(key, value, readOnly) != nullptr;
            ASSERT_EQ(storedIndexed, storedPlain) << "round " << round << " step " << step;
            ASSERT_EQ(ini_test::Dump(indexed), ini_test::Dump(plain))
                << "round " << round << " step " << step;
            ASSERT_EQ(indexed.m_bModified, plain.m_bModified);
        }
    }
}

TEST(IniIndexedStore, ReturnsTheNodeHoldingTheValue) {
    CXmlProfile profile;
    vevore::IndexedStore store(profile);
    store.SelectSection("Main");
    CXmlProfile::KeyNode* first = store.Set("k", "1", 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(store.Set("K", "2", 0), first);
    EXPECT_EQ(first->m_pData->m_strValue, "2");
    EXPECT_EQ(profile.FindKey("main", "k"), first);
}

// The plain form of StoreIniText: every entry the reader passes on stored
// by SetKey.
class SetKeyVisitor : public vevore::IniVisitor {
public:
    explicit SetKeyVisitor(CXmlProfile& profile) : profile_(profile) {}
    void OnSection(std::string_view name) override { section_.assign(name); }
    void OnEntry(std::string_view key, std::string_view value) override {
        profile_.SetKey(section_.c_str(), std::string(key).c_str(), std::string(value).c_str(), 0);
    }

private:
    CXmlProfile& profile_;
    std::string section_;
};

std::string Entries(const std::string& prefix, int count, const std::string& value) {
    std::string text;
    for (int i = 0; i < count; ++i) text += prefix + std::to_string(i % 700) + "=" + value + "\r\n";
    return text;
}

// Each section's index is sized from an estimate of its entries read ahead
// in the text; texts where that estimate is short, too large or missing
// must store what SetKey stores.
TEST(IniIndexedStore, StoringTextGivesTheResultsOfSetKeyWhateverTheSizeEstimate) {
    const std::string cases[] = {
        "[A]\r\n" + Entries("key", 3000, "v") + "[B]\r\n" + Entries("Key", 50, "x"),
        "[A]\n" + Entries("k", 2000, "a=b=c=d=e=f=g") + "[a]\n" + Entries("K", 900, "1"),
        "[S]\n" + Entries("", 1500, ""),  // short lines: fewer than one per 8 bytes estimated
        "[A]\n" + Entries("k", 1200, "[x") + "  \t[B]\n" + Entries("k", 1200, "2") +
            "[not a header\n" + Entries("m", 1000, "3") + "\n   [A]\n" + Entries("K", 1300, "4"),
        "\xEF\xBB\xBF[U]\r\n" + Entries("k", 2500, "\xC3\xA9"),  // converted: no estimate
        "x=1\n[]\n" + Entries("k", 100, "5") + "[A]\n; c=1\n" + Entries("k", 10, "6") + "[A",
    };
    for (const std::string& text : cases) {
        CXmlProfile plain, stored;
        SetKeyVisitor visitor(plain);
        vevore::ReadIni(text, visitor);
        vevore::StoreIniText(stored, text);
        EXPECT_EQ(ini_test::Dump(stored), ini_test::Dump(plain)) << text.substr(0, 40);
    }
}

}  // namespace

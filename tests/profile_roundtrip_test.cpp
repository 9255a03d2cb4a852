// Random profiles saved as XML profile files and loaded back, in both
// encodings and two code pages, come back as the writer's rules say: keys
// with an empty name or value and sections without a written key are left
// out, tab, CR and LF read back as blanks, read-only as set or not set.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <vevore/vevore.h>

#include "tests/profile_contents.h"
#include "tests/profile_file_test_util.h"

namespace {

using namespace profile_file_test;
using namespace profile_contents;

// What a save and a load leave of a profile's contents.
std::string Blanked(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return text;
}

Contents Expected(const Contents& saved) {
    Contents expected;
    for (const SectionRecord& section : saved) {
        if (section.name.empty()) continue;
        SectionRecord kept{Blanked(section.name), section.readOnly, {}};
        for (KeyRecord key : section.keys) {
            if (key.name.empty() || key.value.empty()) continue;
            key.name = Blanked(key.name);
            key.value = Blanked(key.value);
            kept.keys.push_back(key);
        }
        if (!kept.keys.empty()) expected.push_back(kept);
    }
    return expected;
}

class RandomProfiles {
public:
    RandomProfiles(std::uint32_t seed, std::vector<std::string> multibyte)
        : m_random(seed), m_pieces(kSpecialPieces) {
        m_pieces.insert(m_pieces.end(), multibyte.begin(), multibyte.end());
    }

    // Fills an empty profile; names carry a unique "#n" so that no two
    // compare equal, and are empty now and then.
    void Fill(CXmlProfile& profile) {
        const int sections = Pick(0, 4);
        for (int s = 0; s < sections; ++s) {
            auto* section = new CXmlProfileSection();
            section->m_strName = OneIn(10) ? "" : Text(3) + "#" + std::to_string(s);
            section->m_bReadOnly = Flag(true);
            profile.m_Sections.AddTail(section);
            const int keys = Pick(0, 6);
            for (int k = 0; k < keys; ++k) {
                auto* key = new CXmlProfileKey();
                key->m_strName = OneIn(10) ? "" : Text(3) + "#" + std::to_string(k);
                key->m_strValue = OneIn(8) ? "" : Text(5);
                key->m_bReadOnly = Flag(true);
                key->m_nXsFlag = Flag(false);
                key->m_nSjFlag = Flag(false);
                section->m_Keys.AddTail(key);
            }
        }
    }

private:
    // Markup characters, references, attribute names followed by "=",
    // and the three characters that read back as blanks.
    static inline const std::vector<std::string> kSpecialPieces = {
        "&", "<", ">", "\"", "=", "'", "/", " ", "\t", "\r", "\n", "a", "Zq", "&amp;", "&lt;",
        "/>", "readonly=\"1\"", "name=", "name=x", "value=\"v\"", "xsflag=\"9\" ", "sjflag=",
        " readonly=", "key", "<key name=\"k\" value=\"v\"/>",
    };

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool OneIn(int n) { return Pick(1, n) == 1; }

    std::string Text(int maxPieces) {
        std::string text;
        const int pieces = Pick(1, maxPieces);
        for (int i = 0; i < pieces; ++i)
            text += m_pieces[static_cast<std::size_t>(Pick(0, static_cast<int>(m_pieces.size()) - 1))];
        return text;
    }

    std::int32_t Flag(bool mostlyZero) {
        static const std::int32_t kValues[] = {0, 1, -1, 5, std::numeric_limits<std::int32_t>::max(),
                                               std::numeric_limits<std::int32_t>::min()};
        if (mostlyZero && !OneIn(3)) return 0;
        if (OneIn(4)) return static_cast<std::int32_t>(m_random());
        return kValues[Pick(0, 5)];
    }

    std::mt19937 m_random;
    std::vector<std::string> m_pieces;
};

void CheckRoundTrips(unsigned int codepage, std::vector<std::string> multibyte,
                     std::uint32_t seed) {
    CodePageScope scope(codepage);
    ASSERT_TRUE(scope.Selected());
    ScratchFolder folder;
    const std::string path = folder.File("round.xml");
    RandomProfiles random(seed, std::move(multibyte));
    for (int i = 0; i < 100; ++i) {
        CXmlProfile saved;
        random.Fill(saved);
        const Contents expected = Expected(Read(saved));
        for (CXmlProfile::ENCODING encoding :
             {CXmlProfile::ENCODING_ANSI, CXmlProfile::ENCODING_UNICODE}) {
            ASSERT_EQ(saved.Save(path.c_str(), encoding), 1);
            CXmlProfile loaded;
            ASSERT_EQ(loaded.Load(path.c_str(), CXmlProfile::ENCODING_AUTO), 1);
            EXPECT_EQ(loaded.m_nDupKeys + loaded.m_nBadKeys, 0);
            ASSERT_TRUE(Read(loaded) == expected)
                << "code page " << codepage << ", profile " << i << ", encoding " << encoding
                << "\nsaved:  " << Describe(saved) << "\nloaded: " << Describe(loaded)
                << "\nfile:\n" << ReadFileBytes(path);
        }
    }
}

TEST(ProfileFileRoundTrip, RandomProfilesInUtf8) {
    CheckRoundTrips(65001, {"\xC3\xA9", "\xC3\x84", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"}, 20240305);
}

TEST(ProfileFileRoundTrip, RandomProfilesInCodePage936) {
    CheckRoundTrips(936, {"\xC4\xE3", "\xB0\xA1", "\x81\x40", "\xD6\xD0"}, 936);
}

}  // namespace

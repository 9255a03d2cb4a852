// The keyed hash of the load indexes: SipHash as published, the folded
// form's rule, and names chosen to crowd an unkeyed index that do not crowd
// the keyed one the loads use.
#include <algorithm>
#include <cstdint>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vevore/vevore.h>

#include "profile/folded_index.h"
#include "profile/keyed_hash.h"
#include "tests/code_page_scope.h"
#include "tests/scratch_files.h"

namespace {

using vevore::FoldedHash;
using vevore::FoldedIndex;
using vevore::HashSeed;

TEST(FoldedHash, SipHashGivesTheReferenceVectors) {
    // Key 00 01 .. 0f, messages 00 01 .. (n - 1) for n = 0 .. 15.
    const std::uint64_t expected[] = {
        0x726FDB47DD0E0E31ull, 0x74F839C593DC67FDull, 0x0D6C8009D9A94F5Aull, 0x85676696D7FB7E2Dull,
        0xCF2794E0277187B7ull, 0x18765564CD99A68Dull, 0xCBC9466E58FEE3CEull, 0xAB0200F58B01D137ull,
        0x93F5F5799A932462ull, 0x9E0082DF0BA9E4B0ull, 0x7A5DBBC594DDB9F3ull, 0xF4B32F46226BADA7ull,
        0x751E8FBC860EE5FBull, 0x14EA5627C0843D90ull, 0xF723CA908E7AF2EEull, 0xA129CA6149BE45E5ull,
    };
    unsigned char message[16];
    for (unsigned i = 0; i < 16; ++i) {
        message[i] = static_cast<unsigned char>(i);
        EXPECT_EQ((vevore::SipHash<2, 4>(0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull, message, i)),
                  expected[i])
            << i;
    }
}

TEST(FoldedHash, AgreesWithTheNameComparisonAndDependsOnTheKey) {
    const HashSeed seed = vevore::ProcessHashSeed();
    EXPECT_TRUE(seed.key0 != 0 || seed.key1 != 0);
    EXPECT_EQ(FoldedHash("Width"), FoldedHash("wIDTH", seed));
    const std::string longName(100, 'Q');  // past the stack copy of short names
    EXPECT_EQ(FoldedHash(longName), FoldedHash(std::string(100, 'q')));
    {
        vevore_test::CodePageScope scope(65001);
        ASSERT_TRUE(scope.Selected());
        EXPECT_EQ(FoldedHash("\xC3\x84x"), FoldedHash("\xC3\xA4X"));  // A and a with diaeresis
    }
    EXPECT_NE(FoldedHash("width"), FoldedHash("height"));
    EXPECT_NE(FoldedHash("width", HashSeed{}), FoldedHash("width", HashSeed{1, 0}));
}

TEST(FoldedHash, WordAtATimeFormIsSipHashOfTheFoldedName) {
    // The fast path lowercases ASCII eight bytes at a time and reads the
    // last bytes in overlapping loads; the plain form folds and hashes.
    const std::string pieces[] = {"a", "Z", "@", "[", "`", "{", "0", " ", "\x7F", "\xC3\x84",
                                  "\x81\x40", "\xE4", "K", "_"};
    std::mt19937 random(11);
    for (const unsigned int codepage : {65001u, 936u, 1252u}) {
        vevore_test::CodePageScope scope(codepage);
        ASSERT_TRUE(scope.Selected());
        for (int round = 0; round < 3000; ++round) {
            std::string name;
            const bool ascii = round % 2 == 0;
            for (int n = static_cast<int>(random() % 40); n > 0; --n) {
                name += pieces[random() % (ascii ? 8 : 14)];
            }
            const HashSeed seed{random(), random()};
            const std::string folded = vevore::FoldCase(name);
            ASSERT_EQ(FoldedHash(name, seed),
                      (vevore::SipHash<1, 3>(seed.key0, seed.key1, folded.data(), folded.size())))
                << codepage << " " << name;
        }
    }
}

// The index against a plain list searched with EqualsNoCase, under random
// adds, lookups, clears and reserves: with the real hash, and with one of
// four values, where every name shares its 32 bits with many others and
// the runs wrap around the table's end, so only the name comparison tells.
TEST(FoldedIndex, AnswersAsAListSearchedByNameDoes) {
    const char* const pieces[] = {"a", "B", "b", "A", "7", "_"};
    std::mt19937 random(5);
    for (const bool crowded : {false, true}) {
        const auto hashOf = [crowded](const std::string& name) {
            const std::uint64_t hash = FoldedHash(name);
            return crowded ? hash % 4 * 0x0101010101010101ull : hash;
        };
        FoldedIndex<int> index;
        std::size_t largest = 0;
        std::vector<std::string> names;  // the plain form: value i is names[i]
        const auto nameOf = [&names](int value) -> const std::string& { return names[value]; };
        const auto listed = [&names](const std::string& name) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (vevore::EqualsNoCase(names[i], name)) return static_cast<int>(i);
            }
            return -1;
        };
        for (int round = 0; round < 20000; ++round) {
            std::string name;
            for (int n = 1 + static_cast<int>(random() % 6); n > 0; --n) name += pieces[random() % 6];
            const std::uint64_t hash = hashOf(name);
            const int expected = listed(name);
            switch (random() % 16) {
                case 0:
                    if (random() % 64 == 0) {
                        index.Clear();
                        names.clear();
                    } else {
                        index.Reserve(names.size() + random() % 300, 2 + random() % 3);
                    }
                    break;
                case 1:
                case 2: {
                    const int* found = index.Find(hash, name, nameOf);
                    ASSERT_EQ(found != nullptr ? *found : -1, expected) << name;
                    break;
                }
                case 3:
                    if (expected < 0) {
                        index.Add(hash, static_cast<int>(names.size()));
                        names.push_back(name);
                    }
                    break;
                default: {
                    const auto probe = index.FindForAdd(hash, name, nameOf);
                    ASSERT_EQ(probe.found != nullptr ? *probe.found : -1, expected) << name;
                    if (probe.found == nullptr) {
                        index.AddAt(probe, hash, static_cast<int>(names.size()));
                        names.push_back(name);
                    }
                }
            }
            ASSERT_EQ(index.Size(), names.size());
            largest = std::max(largest, names.size());
        }
        EXPECT_GT(largest, 300u) << "the table grew several times";
    }
}

// A value whose copy can be made to fail, as a full heap makes the
// index's value array fail to grow.
struct FragileValue {
    static bool failCopies;
    int number = 0;
    FragileValue() = default;
    explicit FragileValue(int n) : number(n) {}
    FragileValue(const FragileValue& other) : number(other.number) {
        if (failCopies) throw std::bad_alloc();
    }
    FragileValue& operator=(const FragileValue&) = default;
};
bool FragileValue::failCopies = false;

// An add that fails leaves the index as it was: no slot may name a value
// the array never took, or a later lookup would read past the array.
TEST(FoldedIndex, AnAddThatFailsLeavesNothingBehind) {
    const std::vector<std::string> names = {"alpha", "beta", "gamma"};
    const auto nameOf = [&names](const FragileValue& value) -> const std::string& {
        return names[static_cast<std::size_t>(value.number)];
    };
    FoldedIndex<FragileValue> index;
    index.Add(FoldedHash(names[0]), FragileValue(0));
    const auto probe = index.FindForAdd(FoldedHash(names[1]), names[1], nameOf);
    ASSERT_EQ(probe.found, nullptr);
    FragileValue::failCopies = true;
    EXPECT_THROW(index.AddAt(probe, FoldedHash(names[1]), FragileValue(1)), std::bad_alloc);
    EXPECT_THROW(index.Add(FoldedHash(names[2]), FragileValue(2)), std::bad_alloc);
    FragileValue::failCopies = false;
    EXPECT_EQ(index.Size(), 1u);
    EXPECT_EQ(index.Find(FoldedHash(names[1]), names[1], nameOf), nullptr);
    EXPECT_EQ(index.Find(FoldedHash(names[2]), names[2], nameOf), nullptr);
    const FragileValue* first = index.Find(FoldedHash(names[0]), names[0], nameOf);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->number, 0);
}

// Names whose lookups would all begin in the first kWindow slots of an
// unkeyed index of any size from kWindow up to kTableSize slots: the home
// slot's bits from log2(kWindow) up to log2(kTableSize) are zero.
std::vector<std::string> NamesCrowdingTheUnkeyedIndex(std::size_t count) {
    constexpr std::size_t kTableSize = std::size_t{1} << 18;  // an index of 100,000 names
    constexpr std::size_t kWindow = 4096;
    std::vector<std::string> names;
    for (std::uint64_t candidate = 0; names.size() < count; ++candidate) {
        std::string name = "k" + std::to_string(candidate);
        const std::uint64_t unkeyed = FoldedHash(name, HashSeed{});
        if (FoldedIndex<int>::HomeSlot(unkeyed, kTableSize) < kWindow) names.push_back(name);
    }
    return names;
}

template <class Hash>
FoldedIndex<int>::Crowding CrowdingOf(const std::vector<std::string>& names, std::size_t count,
                                      Hash hash) {
    FoldedIndex<int> index;
    for (std::size_t i = 0; i < count; ++i) index.Add(hash(names[i]), static_cast<int>(i));
    return index.MeasureCrowding();
}

TEST(FoldedHash, NamesThatCrowdTheUnkeyedHashLoadInLinearTime) {
    constexpr std::size_t kCount = 100000;
    const std::vector<std::string> names = NamesCrowdingTheUnkeyedIndex(kCount);

    // Unkeyed, even a tenth of them stands in one run: the n-th name added
    // walks past about n others, quadratic in all.
    const auto unkeyed = CrowdingOf(names, kCount / 10, [](const std::string& name) {
        return FoldedHash(name, HashSeed{});
    });
    EXPECT_GT(unkeyed.totalSteps, kCount / 10 * 1000);

    // Keyed with the process's secret, all of them spread as random names
    // do: about one step per name at half load, no long run.
    const auto keyed =
        CrowdingOf(names, kCount, [](const std::string& name) { return FoldedHash(name); });
    EXPECT_EQ(keyed.values, kCount);
    EXPECT_LT(keyed.totalSteps, 2 * kCount);
    EXPECT_LT(keyed.longestSteps, 200u);

    // The loads index these names with that hash: each load keeps them all.
    std::string ini = "[s]\r\n";
    for (const std::string& name : names) ini += name + "=v\r\n";
    CXmlProfile fromText;
    fromText.LoadInitMem(ini.c_str());
    std::size_t keys = 0;
    for (auto* key = fromText.FindSection("s")->m_pData->m_Keys.First(); key->m_pData != nullptr;
         key = key->m_pNext) {
        ++keys;
    }
    EXPECT_EQ(keys, kCount);
    EXPECT_EQ(fromText.GetKey("S", names.back().c_str(), nullptr), "v");

    vevore_test::ScratchFolder folder;
    const std::string file = folder.File("crowd.xml");
    ASSERT_EQ(fromText.Save(file.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    CXmlProfile fromFile;
    ASSERT_EQ(fromFile.Load(file.c_str(), CXmlProfile::ENCODING_AUTO), 1);
    EXPECT_EQ(fromFile.m_nDupKeys, 0);
    EXPECT_EQ(fromFile.GetKey("s", names.back().c_str(), nullptr), "v");
}

}  // namespace

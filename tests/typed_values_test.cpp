// Typed accessors: integers, flags, strings and byte data in key values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <vevore/vevore.h>

namespace {

// Each test gets a new fixture and so starts with its own profile. The GetIniEx readers take a
// section node where the other accessors take a name; Section looks the node up at each call,
// after the writes that create it.
class TypedValues : public ::testing::Test {
protected:
    CXmlProfile profile;
    CXmlProfile::SectionNode* Section(const char* name) { return profile.FindSection(name); }
};

TEST_F(TypedValues, IntegersReadAsAtoiClampedTo32Bits) {
    // Reading skips leading blanks, takes one sign and stops at the first character that is no
    // digit: "0x1F" stops at x and gives 0, and "- 1" gives 0 because a blank follows the sign.
    // Leading zeros do not count towards overflow, so the long last text is still -12.
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"12abc", 12},         {"abc", 0},          {"  \t-7", -7},        {"+8", 8},
        {"- 1", 0},            {"0x1F", 0},         {"2147483647", 2147483647},
        {"2147483648", INT32_MAX},                  {"99999999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},                 {"-2147483649", INT32_MIN},
        {"-000000000000000000000012", -12},
    };
    for (const auto& c : cases) {
        profile.WriteProfileStringA("S", "k", c.text);
        // The unsigned readers return the same 32 bits, so -7 comes back as 4294967289. The
        // defaults 99 and 5 match no case, which shows that a 0 was read from the text.
        EXPECT_EQ(profile.GetProfileIntA("S", "k", 99), static_cast<unsigned int>(c.value)) << c.text;
        std::int32_t asLong = 0;
        std::uint32_t asULong = 0;
        int asBool = 0;
        EXPECT_EQ(profile.GetIniExLong(Section("S"), "k", asLong, 5), 1);
        EXPECT_EQ(profile.GetIniExULong(Section("S"), "k", asULong, 5), 1);
        EXPECT_EQ(profile.GetIniExBool(Section("S"), "k", asBool, 5), 1);
        EXPECT_EQ(asLong, c.value) << c.text;
        EXPECT_EQ(asULong, static_cast<std::uint32_t>(c.value)) << c.text;
        EXPECT_EQ(asBool, c.value) << c.text;
    }
}

TEST_F(TypedValues, IntegersRoundTripAndDefaults) {
    EXPECT_EQ(profile.WriteProfileInt("S", "n", -5), 1);
    EXPECT_EQ(profile.GetKey("S", "n", nullptr), "-5");
    EXPECT_EQ(profile.GetProfileIntA("S", "n", 0), 4294967291u);
    EXPECT_EQ(profile.WriteProfileInt("S", "min", INT32_MIN), 1);
    EXPECT_EQ(profile.GetKey("S", "min", nullptr), "-2147483648");

    profile.WriteProfileStringA("S", "empty", "");
    // Here an empty value counts as not found and gives the default, unlike in GetIniExLong at the
    // end of this test.
    EXPECT_EQ(profile.GetProfileIntA("S", "empty", 42), 42u);
    EXPECT_EQ(profile.GetProfileIntA("S", "missing", -1), 4294967295u);
    EXPECT_EQ(profile.GetProfileIntA(nullptr, "n", 3), 3u);
    EXPECT_EQ(profile.GetProfileIntA("S", nullptr, 3), 3u);

    // Not found: the default; a null node or an empty key finds nothing.
    std::int32_t value = 1;
    std::uint32_t uvalue = 1;
    int flag = 1;
    // The result is 1 even when the default was used, so it does not tell a caller whether the key
    // exists.
    EXPECT_EQ(profile.GetIniExLong(nullptr, "n", value, -9), 1);
    EXPECT_EQ(value, -9);
    // This default is above INT32_MAX and must come back unclamped.
    EXPECT_EQ(profile.GetIniExULong(Section("S"), "", uvalue, 4000000000u), 1);
    EXPECT_EQ(uvalue, 4000000000u);
    EXPECT_EQ(profile.GetIniExBool(Section("S"), "missing", flag, 7), 1);
    EXPECT_EQ(flag, 7);
    // Found with an empty value: read as text, not the default.
    EXPECT_EQ(profile.GetIniExLong(Section("S"), "empty", value, -9), 1);
    EXPECT_EQ(value, 0);
}

TEST_F(TypedValues, FlagsAreIntegersNotBooleans) {
    profile.WriteProfileStringA("S", "two", "2");
    profile.WriteProfileStringA("S", "word", "true");
    int flag = -1;
    profile.GetIniExBool(Section("S"), "two", flag, 0);
    EXPECT_EQ(flag, 2);
    // "true" has no leading digits and reads as 0; the default of 1 would show if it were used
    // instead.
    profile.GetIniExBool(Section("S"), "word", flag, 1);
    EXPECT_EQ(flag, 0);
}

TEST_F(TypedValues, WritersRefuseNullNamesAndReadOnlyKeys) {
    profile.SetKey("S", "k", "v", 0);
    EXPECT_EQ(profile.WriteProfileInt("S", nullptr, 1), 0);
    EXPECT_EQ(profile.WriteProfileInt(nullptr, "k", 1), 0);
    EXPECT_EQ(profile.WriteProfileStringA(nullptr, "k", "x"), 0);
    EXPECT_EQ(profile.GetKey("S", "k", nullptr), "v");

    profile.SetKey("S", "locked", "1", 1);
    // The last argument of SetKey above made the key read-only, so the write returns 0 and the old
    // value stays.
    EXPECT_EQ(profile.WriteProfileInt("S", "locked", 2), 0);
    EXPECT_EQ(profile.GetKey("S", "locked", nullptr), "1");

    // A null value deletes the key; a null key deletes the whole section.
    EXPECT_EQ(profile.WriteProfileStringA("S", "k", nullptr), 0);
    EXPECT_EQ(profile.IsKey("S", "k"), 0);
    // With no key to delete, the same call creates one with an empty value and returns 1, whereas
    // a deletion returns 0.
    EXPECT_EQ(profile.WriteProfileStringA("S", "fresh", nullptr), 1);
    EXPECT_EQ(profile.GetKey("S", "fresh", "default"), "");
    // The value "x" is ignored, and the section goes even though it still holds the read-only key.
    EXPECT_EQ(profile.WriteProfileStringA("S", nullptr, "x"), 0);
    EXPECT_EQ(profile.IsSection("S"), 0);
}

TEST_F(TypedValues, StringsAndTheirDefaults) {
    profile.WriteProfileStringA("S", "empty", "");
    EXPECT_EQ(profile.GetProfileStringA("S", "empty", "def"), "");
    EXPECT_EQ(profile.GetProfileStringA(nullptr, "empty", "def"), "def");
    // A null default reads as an empty string.
    EXPECT_EQ(profile.GetProfileStringA("S", nullptr, nullptr), "");
    EXPECT_EQ(profile.GetProfileStringA("S", "missing", nullptr), "");
    // Section and key names match without regard to case, so the value written here is found under
    // "S" and "k".
    EXPECT_EQ(profile.WriteProfileStringA("s", "K", "v"), 1);
    EXPECT_EQ(profile.GetProfileStringA("S", "k", "def"), "v");
}

TEST_F(TypedValues, BinaryAsLetterPairs) {
    const unsigned char bytes[] = {0x01, 0xAB, 0xF0};
    EXPECT_EQ(profile.WriteProfileBinary("S", "b", bytes, 3), 1);
    // Each byte becomes two letters, 'A' plus the low four bits and then 'A' plus the high four:
    // 0xAB gives 'A' + 11 = L and 'A' + 10 = K.
    EXPECT_EQ(profile.GetKey("S", "b", nullptr), "BALKAP");

    // For "ab" the letters give 0x20 and 0x21; the second, shifted left by four and cut to a byte,
    // is 0x10, and together they make 0x30. A single letter makes no byte but is still a
    // successful read of size 0.
    const struct {
        const char* text;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"BALKAP", {0x01, 0xAB, 0xF0}},
        {"BALKA", {0x01, 0xAB}},  // an odd last character is ignored
        {"ab", {0x30}},           // letters are not validated
        {"B", {}},
    };
    for (const auto& c : cases) {
        profile.WriteProfileStringA("S", "v", c.text);
        unsigned char* data = nullptr;
        unsigned int size = 99;
        EXPECT_EQ(profile.GetProfileBinary("S", "v", &data, &size), 1) << c.text;
        EXPECT_EQ(std::vector<unsigned char>(data, data + size), c.bytes) << c.text;
        // The reader allocates the array and the caller must free it with delete[].
        delete[] data;
    }

    // Every byte value survives a write and a read.
    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
    ASSERT_EQ(profile.WriteProfileBinary("S", "all", all.data(), 256), 1);
    unsigned char* data = nullptr;
    unsigned int size = 0;
    // Fatal on failure, because the vector below is built from the returned pointer and size.
    ASSERT_EQ(profile.GetProfileBinary("S", "all", &data, &size), 1);
    EXPECT_EQ(std::vector<unsigned char>(data, data + size), all);
    delete[] data;
}

TEST_F(TypedValues, BinaryRefusals) {
    const unsigned char bytes[] = {1};
    profile.WriteProfileStringA("S", "keep", "AA");
    EXPECT_EQ(profile.WriteProfileBinary("S", "keep", bytes, 0), 0);
    EXPECT_EQ(profile.WriteProfileBinary("S", "keep", nullptr, 1), 0);
    EXPECT_EQ(profile.WriteProfileBinary("S", nullptr, bytes, 1), 0);
    // None of the refused writes may have touched the stored value.
    EXPECT_EQ(profile.GetKey("S", "keep", nullptr), "AA");

    profile.WriteProfileStringA("S", "empty", "");
    for (const char* key : {"missing", "empty"}) {
        // Neither start value is a valid result, so the checks show that a failed read resets both
        // outputs. The pointer must not be followed or freed.
        unsigned char* data = reinterpret_cast<unsigned char*>(1);
        unsigned int size = 5;
        EXPECT_EQ(profile.GetProfileBinary("S", key, &data, &size), 0) << key;
        EXPECT_EQ(data, nullptr) << key;
        EXPECT_EQ(size, 0u) << key;
    }
    unsigned int size = 0;
    // Refused for the null output pointer alone, since "keep" holds a readable value.
    EXPECT_EQ(profile.GetProfileBinary("S", "keep", nullptr, &size), 0);
}

TEST_F(TypedValues, GetIniExStringCutsToTheBuffer) {
    profile.WriteProfileStringA("S", "k", "hello");
    // The size counts the terminator: 4 leaves room for "hel", 1 for the terminator alone, and 0
    // writes nothing yet still returns 1. A default is cut in the same way.
    const struct {
        const char* key;
        std::uint32_t size;
        const char* def;
        const char* expected;  // null: the buffer stays untouched
    } cases[] = {
        {"k", 4, nullptr, "hel"},   {"k", 6, nullptr, "hello"}, {"k", 100, nullptr, "hello"},
        {"k", 1, nullptr, ""},      {"k", 0, nullptr, nullptr}, {"missing", 8, nullptr, ""},
        {"missing", 3, "default", "de"},
    };
    for (const auto& c : cases) {
        char buffer[16];
        // The fill makes every written byte visible. It also shows that a size of 100, more than
        // this buffer holds, causes no padding after the six bytes of "hello".
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(profile.GetIniExString(Section("S"), c.key, buffer, c.size, c.def), 1);
        if (c.expected == nullptr) {
            EXPECT_EQ(buffer[0], '#');
        } else {
            EXPECT_STREQ(buffer, c.expected) << c.key << " " << c.size;
            EXPECT_EQ(buffer[std::strlen(c.expected) + 1], '#') << "wrote past the terminator";
        }
    }
    char buffer[8] = "xxxxxxx";
    // A null node finds no key, so the default is copied, again with a result of 1.
    EXPECT_EQ(profile.GetIniExString(nullptr, "k", buffer, sizeof buffer, "d"), 1);
    EXPECT_STREQ(buffer, "d");
}

}  // namespace

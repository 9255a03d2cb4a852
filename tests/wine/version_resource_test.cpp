// The version resource of vevore.dll, read back as Windows tools read it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

class VersionResource : public testing::Test {
protected:
    // The size has to be asked for first, as the caller provides the buffer. The asserts end a
    // test here when the library has no resource, so the test bodies can rely on a filled block.
    void SetUp() override {
        const DWORD size = GetFileVersionInfoSizeA(VEVORE_SHARED_LIBRARY, nullptr);
        ASSERT_GT(size, 0u) << "no version resource in " << VEVORE_SHARED_LIBRARY;
        block_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(VEVORE_SHARED_LIBRARY, 0, size, block_.data()));
    }

    // A value of the string block, or a note that it is missing.
    std::string Text(const std::string& block, const char* name) {
        // For example "\StringFileInfo\080404B0\FileVersion": the block's name is the language and
        // the code page in hex.
        const std::string path = "\\StringFileInfo\\" + block + "\\" + name;
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(block_.data(), path.c_str(), &value, &length) || value == nullptr) {
            return "<missing " + path + ">";
        }
        return static_cast<const char*>(value);
    }

    // VerQueryValueA hands out pointers into this buffer, so it must not be resized while a test
    // uses one.
    std::vector<char> block_;
};

TEST_F(VersionResource, FixedVersionsAre1001) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block_.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Each half holds two 16-bit numbers, the higher first: 0x00010000 is 1 and 0, 0x00000001
    // below is 0 and 1, together 1.0.0.1.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_F(VersionResource, TranslationNamesTheChineseUnicodeBlock) {
    WORD* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block_.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // Four bytes are exactly one pair of language and code page, so a second translation would
    // fail here.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0804);
    // 1200 is 0x04B0; with 0x0804 before it this pair spells the block name "080404B0" that the
    // next test looks up.
    EXPECT_EQ(translation[1], 1200);
}

TEST_F(VersionResource, StringBlockHoldsEveryText) {
    const struct {
        const char* name;
        const char* text;
    } expected[] = {
        {"FileDescription", "vevore DLL"},
        {"FileVersion", "1, 0, 0, 1"},
        {"InternalName", "vevore"},
        {"OriginalFilename", "vevore.DLL"},
        {"ProductName", "vevore Dynamic Link Library"},
        {"ProductVersion", "1, 0, 0, 1"},
    };
    for (const auto& entry : expected) {
        // A missing entry comes back as a note with its path, so the failure names it and the loop
        // goes on to the others.
        EXPECT_EQ(Text("080404B0", entry.name), entry.text) << entry.name;
    }
}

}  // namespace

// The library's INI reader against the platform's own INI services
// (GetPrivateProfileSectionNamesA, GetPrivateProfileSectionA), case by case:
// both must read the same sections and entries, except where the reader
// deviates on purpose; there the two must differ, as documented.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "base/codepage.h"
#include "formats/ini_reader.h"
#include "tests/ini_test_util.h"

namespace {

// Both readers render what they read the same way: "[name]" for each
// section, then "|key=value" for each of its entries that hold "=".
class RenderingVisitor : public vevore::IniVisitor {
public:
    void OnSection(std::string_view name) override {
        out += "[";
        out += name;
        out += "]";
    }
    void OnEntry(std::string_view key, std::string_view value) override {
        out += "|";
        out += key;
        out += "=";
        out += value;
    }
    std::string out;
};

std::string ReadWithLibrary(const std::string& bytes) {
    RenderingVisitor visitor;
    vevore::ReadIni(bytes, visitor);
    return visitor.out;
}

// The zero-separated strings of the first `length` bytes of a list.
std::vector<std::string> SplitList(const std::vector<char>& buffer, DWORD length) {
    std::vector<std::string> items;
    std::string current;
    for (DWORD i = 0; i < length; ++i) {
        if (buffer[i] == '\0') {
            items.push_back(current);
            current.clear();
        } else {
            current += buffer[i];
        }
    }
    if (!current.empty()) items.push_back(current);
    return items;
}

std::string ReadWithPlatform(const std::string& path) {
    constexpr DWORD kSize = 1 << 20;
    std::vector<char> names(kSize);
    const DWORD namesLength = GetPrivateProfileSectionNamesA(names.data(), kSize, path.c_str());
    std::string out;
    for (const std::string& name : SplitList(names, namesLength)) {
        // A section with an empty name cannot be asked for by name.
        if (name.empty()) continue;
        out += "[" + name + "]";
        std::vector<char> entries(kSize);
        const DWORD length =
            GetPrivateProfileSectionA(name.c_str(), entries.data(), kSize, path.c_str());
        for (const std::string& line : SplitList(entries, length)) {
            if (line.find('=') != std::string::npos) out += "|" + line;
        }
    }
    return out;
}

using ini_test::Utf16;

struct IniCase {
    const char* what;
    std::string text;
    bool deviation;   // the reader differs from the platform on purpose
};

std::vector<IniCase> Cases() {
    using namespace std::string_literals;
    return {
        {"plain sections", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", false},
        {"any run of CR and LF is one break", "[A]\nx=1\ry=2\n\r\r\nz=3\r\n\n\nw=4", false},
        {"blanks trimmed", "  [ A ]  \n  k  =  v  \n\tt\t=\tu\t\n", false},
        {"VT, FF and ^Z are blanks", "\v[A]\f\n\x1a k\v=\fv\x1a\n", false},
        {"other controls are not blanks", "[A]\n\x1ck=v\x1f\n", false},
        {"no-break space is not a blank", "[A]\n\xA0k=v\xA0\n", false},
        {"text after the last ]", "[A] tail\nx=1\n[B]x=2\ny=3\n", false},
        {"name runs to the last ]", "[C]]\nx=1\n[[D]]\ny=2\n[;c]\nz=3\n", false},
        {"[ without ] is an ordinary line", "[A]\n[B\nk=1\n[D=1\n", false},
        {"only ; starts a comment", "[A]\n;x=1\n #h=1\n//s=2\nrem r=3\nx=1 ;c\n", false},
        {"key and value around the first =", "[A]\nk 7 = v 7\na=b=c\nk2=\nd=\"x\"\n", false},
        {"lines without = are not entries", "[A]\njust words\nx=1\nlast", false},
        {"a zero byte ends the value", "[A]\nx=a\0b\ny=2\n"s, false},
        {"a zero byte ends the key", "[A]\nz\0=3\ny=2\n"s, false},
        {"a zero byte ends the name", "[A\0B]\ny=1\n"s, false},
        {"before the first header", "x=1\n\n[A]\ny=2", false},
        {"empty headers", "[]\nx=1\n[ ]\ny=2\n[A]\nz=3\n", false},
        {"an empty key between others", "[A]\n=1\nx=2\n=3\n", false},
        {"long lines", "[" + std::string(3000, 'n') + "]\n" + std::string(5000, 'k') + "=" +
                           std::string(20000, 'v') + "\n", false},
        {"UTF-8 mark", "\xEF\xBB\xBF[A]\nx=1\n", false},
        {"UTF-16LE mark", "\xFF\xFE" + Utf16(u"[A]\r\nx=1\r\n[B]\r\ny=\u00E9\r\n", false), false},
        {"UTF-16BE mark", "\xFE\xFF" + Utf16(u"[A]\r\nx=1\r\n", true), false},
        {"a second mark is text", "\xEF\xBB\xBF\xEF\xBB\xBF[A]\nx=1\n[B]\ny=2\n", false},
        {"UTF-16 without a mark", Utf16(u"[A]\r\nx=1\r\n", false), false},
        {"a section named twice", "[A]\nx=1\n[B]\ny=2\n[a]\nz=3\n", true},
        {"empty keys in a row", "[A]\n=1\n=2\nx=3\n", true},
    };
}

class IniAgreement : public testing::Test {
protected:
    void SetUp() override {
        // Both readers take the bytes in the process's code page.
        ASSERT_TRUE(vevore::SelectCodePage(GetACP())) << "code page " << GetACP();
        char folder[MAX_PATH];
        ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
        // A full path: the platform looks for a bare name in its own folder.
        path_ = std::string(folder) + "vevore-ini-agreement-" +
                std::to_string(GetCurrentProcessId()) + ".ini";
    }
    void TearDown() override {
        DeleteFileA(path_.c_str());
        vevore::SelectCodePage(65001);
    }

    void WriteIni(const std::string& bytes) {
        HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr));
        CloseHandle(file);
        // The platform caches the files it read; flush that cache.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, path_.c_str());
    }

    std::string path_;
};

// Guards the comparison itself: the platform really reads the file.
TEST_F(IniAgreement, PlatformReadsTheTestFile) {
    WriteIni("[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    EXPECT_EQ(ReadWithPlatform(path_), "[A]|x=1[B]|y=2");
}

TEST_F(IniAgreement, ReaderAgreesWithThePlatformExceptWhereItDeviates) {
    for (const IniCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        WriteIni(c.text);
        const std::string ours = ReadWithLibrary(c.text);
        const std::string platform = ReadWithPlatform(path_);
        if (c.deviation) {
            EXPECT_NE(ours, platform);
        } else {
            EXPECT_EQ(ours, platform);
        }
    }
}

}  // namespace

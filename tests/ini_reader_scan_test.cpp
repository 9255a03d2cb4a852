// The reader's two line scanners against each other: on text of ASCII
// bytes, the byte-searching scanner of the single-byte code pages (which
// searches sixteen or eight bytes at a time) must pass on exactly what the
// character-stepping scanner of the double-byte code pages passes on,
// whatever the line lengths and wherever the delimiters fall in a step.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "formats/ini_reader.h"
#include "tests/code_page_scope.h"

namespace {

class Recorder : public vevore::IniVisitor {
public:
    void OnSection(std::string_view name) override { calls += "[" + std::string(name) + "]\n"; }
    void OnEntry(std::string_view key, std::string_view value) override {
        calls += std::string(key) + "=" + std::string(value) + "\n";
    }
    std::string calls;
};

std::string ReadIn(unsigned codepage, const std::string& text) {
    vevore_test::CodePageScope scope(codepage);
    EXPECT_TRUE(scope.Selected());
    Recorder recorder;
    vevore::ReadIni(text, recorder);
    return recorder.calls;
}

TEST(IniReaderScanners, WordSearchAgreesWithCharacterStepping) {
    // Mostly plain bytes, so that lines run across several words.
    const char kRare[] = {'[', ']', '=', ';', ' ', '\t', '\r', '\n', '\0', '\x1a', '\v', '\f', '<', '>'};
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = std::uniform_int_distribution<int>(0, 120)(random);
        const int rareOneIn = 2 + round % 12;
        for (int i = 0; i < length; ++i) {
            text += random() % rareOneIn == 0 ? kRare[random() % sizeof kRare]
                                              : static_cast<char>('a' + random() % 3);
        }
        if (round % 2 == 0) text = "[S]\n" + text;
        ASSERT_EQ(ReadIn(1252, text), ReadIn(936, text)) << "round " << round;
    }
}

}  // namespace

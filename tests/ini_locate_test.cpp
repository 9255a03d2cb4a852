// LocateIniLines: where each line stands, and that it reads exactly what
// ReadIni reads.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ini_reader.h"
#include "tests/code_page_scope.h"

namespace {

using namespace std::string_literals;
using vevore::IniLine;
using vevore::IniLineKind;
using vevore_test::CodePageScope;

// Every test text goes through LocateIniLines, whose visitor callbacks are collected here in the
// order they arrive. Hand-written texts are then turned into one description per line, so that
// offsets, line numbers and kinds can be compared as plain strings. Random texts take another
// path: the headers and entries found are rebuilt as ReadIni's calls and compared with a recording
// of the real ones. The offsets index the text that was passed in, so each test keeps that text in
// a local for as long as it uses the lines.
std::vector<IniLine> Locate(std::string_view text) {
    struct Collector : vevore::IniLineVisitor {
        void OnLine(const IniLine& line) override { lines.push_back(line); }
        std::vector<IniLine> lines;
    } collector;
    vevore::LocateIniLines(text, collector);
    return collector.lines;
}

// A line as "kind number [begin,end) 'text' name='..' value='..'".
std::string Describe(std::string_view text, const IniLine& line) {
    // Indexed by the numeric value of the kind, so the order must follow the enumerators of
    // IniLineKind, and a new kind needs its word here.
    static const char* const kKinds[] = {"header", "entry", "ignored", "other", "comment"};
    std::string out = kKinds[static_cast<int>(line.kind)];
    // begin and end span the whole line with its blanks and its break, while textBegin and textEnd
    // leave the outer blanks out: "  [S] \n" gives [9,16) but the text '[S]'.
    out += " " + std::to_string(line.number) + " [" + std::to_string(line.begin) + "," +
           std::to_string(line.end) + ") '" +
           std::string(text.substr(line.textBegin, line.textEnd - line.textBegin)) + "'";
    if (line.kind == IniLineKind::kHeader || line.kind == IniLineKind::kEntry ||
        line.kind == IniLineKind::kIgnoredEntry) {
        out += " name='" + std::string(line.name) + "'";
        // Only the first name.size() bytes of the range are compared, so the range may run on past
        // the name, but must begin with it.
        EXPECT_EQ(text.substr(line.nameBegin, line.nameEnd - line.nameBegin).substr(0, line.name.size()),
                  line.name);
    }
    if (line.kind != IniLineKind::kHeader && line.kind != IniLineKind::kComment &&
        line.kind != IniLineKind::kNoEquals) {
        // The value is cut out by its offsets instead of being taken from line.value, which puts
        // valueBegin to the test. In "last= " it meets textEnd and gives ''.
        out += " value='" + std::string(text.substr(line.valueBegin, line.textEnd - line.valueBegin)) + "'";
    }
    return out;
}

std::vector<std::string> DescribeAll(std::string_view text) {
    std::vector<std::string> out;
    for (const IniLine& line : Locate(text)) out.push_back(Describe(text, line));
    return out;
}

TEST(IniLocate, KindsRangesAndLineNumbers) {
    const std::string text = "top=1\r\n\r\n  [S] \n k = v \r\n;c\nno equals\n\r[]\n#x=1\rlast= ";
    EXPECT_EQ(DescribeAll(text), (std::vector<std::string>{
                                     "ignored 1 [0,7) 'top=1' name='top' value='1'",
                                     "header 3 [9,16) '[S]' name='S'",
                                     "entry 4 [16,25) 'k = v' name='k' value='v'",
                                     "comment 5 [25,28) ';c'",
                                     "other 6 [28,38) 'no equals'",
                                     "header 8 [39,42) '[]' name=''",
                                     "ignored 9 [42,47) '#x=1' name='#x' value='1'",
                                     "ignored 10 [47,53) 'last=' name='last' value=''",
                                 }));
}

TEST(IniLocate, LineBreakIsOneOfCrLfCrOrLf) {
    const std::string text = "[S]\r\na=1\n\rb=2\r";
    const std::vector<IniLine> lines = Locate(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(text.substr(lines[0].breakBegin, lines[0].end - lines[0].breakBegin), "\r\n");
    EXPECT_EQ(text.substr(lines[1].breakBegin, lines[1].end - lines[1].breakBegin), "\n");
    EXPECT_EQ(lines[2].number, 4u);  // LF then CR: two breaks, as an editor counts
    EXPECT_EQ(lines[2].begin, 10u);
    // The final CR belongs to the third line and starts no fourth one.
    EXPECT_EQ(lines[2].end, text.size());
}

// In 936 a lead byte takes a line break as its trail: the reader's line runs
// on, and the line after it is numbered as an editor would number it.
TEST(IniLocate, TrailByteLineBreakJoinsLinesIn936) {
    CodePageScope scope(936);
    ASSERT_TRUE(scope.Selected());
    const std::string text = "[S]\nw=\x83\nx=1\ny=2\n[\x83]]\n";
    EXPECT_EQ(DescribeAll(text), (std::vector<std::string>{
                                     "header 1 [0,4) '[S]' name='S'",
                                     "entry 2 [4,12) 'w=\x83\nx=1' name='w' value='\x83\nx=1'",
                                     "entry 4 [12,16) 'y=2' name='y' value='2'",
                                     "header 5 [16,21) '[\x83]]' name='\x83]'",
                                 }));
}

// The headers and stored entries it reports are ReadIni's calls, one for
// one, on random text of the characters that matter to the reader.
TEST(IniLocate, ReportsWhatReadIniPassesOn) {
    struct Recorder : vevore::IniVisitor {
        void OnSection(std::string_view name) override { calls.push_back("[" + std::string(name)); }
        void OnEntry(std::string_view key, std::string_view value) override {
            calls.push_back(std::string(key) + "=" + std::string(value));
        }
        std::vector<std::string> calls;
    };
    // A char array without a terminator, so sizeof counts just the pieces, the listed zero byte
    // among them. \x83 is a lead byte in 936, and \xC3 followed by \xA4 is one character in UTF-8.
    const char kPieces[] = {'[', ']', '=', ';', '#', ' ', '\t', '\r', '\n', 'a', 'B', '\0',
                            '\x83', '\xC3', '\xA4', '\x1a'};
    // The fixed seed and plain remainders give the same texts on every run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    for (unsigned codepage : {65001u, 936u, 1252u}) {
        CodePageScope scope(codepage);
        ASSERT_TRUE(scope.Selected());
        for (int round = 0; round < 2000; ++round) {
            std::string text;
            const int length = static_cast<int>(random() % 40);
            for (int i = 0; i < length; ++i) text += kPieces[random() % sizeof kPieces];
            Recorder recorder;
            vevore::ReadIni(text, recorder);
            std::vector<std::string> located;
            std::size_t previousEnd = 0;
            for (const IniLine& line : Locate(text)) {
                // At most, not equal: skipped blank lines leave gaps between the reported lines,
                // but lines may not overlap or go back.
                EXPECT_LE(previousEnd, line.begin);
                EXPECT_LE(line.begin, line.textBegin);
                EXPECT_LE(line.textEnd, line.breakBegin);
                EXPECT_LE(line.end, text.size());
                previousEnd = line.end;
                // A header with an empty name is located, but ReadIni makes no call for it, so it
                // is left out here, as are comments, ignored entries and lines without "=".
                if (line.kind == IniLineKind::kHeader && !line.name.empty()) {
                    located.push_back("[" + std::string(line.name));
                } else if (line.kind == IniLineKind::kEntry) {
                    located.push_back(std::string(line.name) + "=" + std::string(line.value));
                }
            }
            ASSERT_EQ(located, recorder.calls) << "code page " << codepage << ", text: " << text;
        }
    }
}

}  // namespace

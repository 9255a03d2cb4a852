// The INI side of the profile check (vevore/profile_check.h): each line a
// load ignores or reads otherwise than it looks, and the count of entry
// lines against which a host tells that a load dropped keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vevore/vevore.h>

namespace {

using vevore::IniSurprise;

std::vector<std::string> Describe(const std::string& bytes) {
    static const char* const kWhat[] = {"before first", "under []", "hidden", "hash key",
                                        "no ]", "no ="};
    std::vector<std::string> out;
    for (const vevore::IniFinding& f : vevore::FindIniSurprises(bytes)) {
        out.push_back(std::to_string(f.line) + " " + kWhat[static_cast<int>(f.what)] + " [" +
                      f.section + "] " + f.key + " " + std::to_string(f.later_line));
    }
    return out;
}

TEST(IniCheck, EachSurpriseWithItsLine) {
    const std::string text =
        "early=1\r\n"           // 1
        "; a comment\r\n"       // 2
        "[S]\r\n"               // 3
        "k=1\r\n"               // 4
        "#c=2\n"                // 5: a key, not a comment
        "# a comment\n"         // 6: passed over, as expected
        "[broken\r"             // 7
        "just text\n"           // 8
        "K=3\n"                 // 9: hides line 4
        "[]\n"                  // 10
        "lost=4\n"              // 11
        "[s]\n"                 // 12
        "#C=5\n";               // 13: hides line 5, and is a key itself
    EXPECT_EQ(Describe(text), (std::vector<std::string>{
                                  "1 before first [] early 0", "4 hidden [S] k 9",
                                  "5 hidden [S] #c 13", "7 no ] [S]  0", "8 no = [S]  0",
                                  "11 under [] [] lost 0", "13 hash key [s] #C 0"}));
    EXPECT_EQ(vevore::CountIniEntryLines(text), 6u);
    EXPECT_TRUE(vevore::FindIniSurprises("[S]\nk=1\n; fine\n").empty());
}

TEST(IniCheck, ReadsTextWithAMarkAsALoadDoes) {
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("k\0=\0001\0\n\0", 8);
    EXPECT_EQ(Describe(utf16), (std::vector<std::string>{"1 before first [] k 0"}));
    EXPECT_EQ(vevore::CountIniEntryLines(utf16), 1u);
}

}  // namespace

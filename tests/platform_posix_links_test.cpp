// A save follows symbolic links itself, so it must refuse the links the
// kernel's protected_symlinks rule refuses, whatever the system's setting:
// in a sticky folder that everyone may write, a link of neither the saver
// nor the folder's owner. Such a link may have been planted by another user
// to make the save overwrite, or create, a file of the attacker's choosing.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vevore/vevore.h>

#include "platform/platform.h"
#include "tests/other_user.h"
#include "tests/scratch_files.h"

namespace {

namespace fs = std::filesystem;
namespace platform = vevore::platform;
using vevore_test::ReadFileBytes;
using vevore_test::RunAsUser;
using vevore_test::ScratchFolder;
using vevore_test::SortedNames;
using vevore_test::TestNameOf;
using vevore_test::WriteFileBytes;

constexpr uid_t kSaver = 1000;
constexpr uid_t kOtherUser = 1001;
constexpr gid_t kGroup = 100;

// One planted or own link: the saver saves through shared/link.xml.
struct LinkCase {
    const char* what;
    mode_t sharedMode;      // of the folder that holds the link (root's)
    uid_t linkOwner;
    const char* linkText;   // relative to the shared folder
    bool viaOwnLink;        // the saver names home/first.xml, a link to shared/link.xml
    bool followed;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.what; }

class SaveThroughLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SaveThroughLink, FollowsOnlyLinksTheKernelRuleAllows) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant other users' links";
    const LinkCase& c = GetParam();
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.Path().c_str(), 0755), 0);
    const std::string shared = scratch.File("shared");
    const std::string home = scratch.File("home");
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.sharedMode), 0);
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(::chown(home.c_str(), kSaver, kGroup), 0);
    const std::string saved = home + "/saved.xml";
    WriteFileBytes(saved, "old");
    ASSERT_EQ(::chown(saved.c_str(), kSaver, kGroup), 0);
    const std::string link = shared + "/link.xml";
    ASSERT_EQ(::symlink(c.linkText, link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, kGroup), 0);
    std::string named = link;
    if (c.viaOwnLink) {
        named = home + "/first.xml";
        ASSERT_EQ(::symlink(link.c_str(), named.c_str()), 0);
        ASSERT_EQ(::lchown(named.c_str(), kSaver, kGroup), 0);
    }
    const std::vector<std::string> sharedBefore = SortedNames(shared);
    const std::vector<std::string> homeBefore = SortedNames(home);

    const int saveResult = RunAsUser(kSaver, kGroup, {}, [&] {
        CXmlProfile profile;
        profile.WriteProfileStringA("section", "key", "new");
        return profile.Save(named.c_str(), CXmlProfile::ENCODING_ANSI);
    });

    ASSERT_LT(saveResult, vevore_test::kSwitchFailed) << c.what;
    EXPECT_EQ(saveResult, c.followed ? 1 : 0) << c.what;
    EXPECT_TRUE(fs::is_symlink(link)) << c.what;
    // The save wrote the link's end or nothing, and left no file behind.
    EXPECT_EQ(SortedNames(shared), sharedBefore) << c.what;
    const std::string linkEnd = fs::weakly_canonical(fs::path(shared) / c.linkText).string();
    if (c.followed) {
        EXPECT_NE(ReadFileBytes(linkEnd).find("\"new\""), std::string::npos) << c.what;
    } else {
        EXPECT_EQ(SortedNames(home), homeBefore) << c.what;
        EXPECT_EQ(ReadFileBytes(saved), "old") << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveThroughLink,
    ::testing::Values(
        LinkCase{"another user's link to the saver's file, sticky folder", 01777, kOtherUser,
                 "../home/saved.xml", false, false},
        LinkCase{"another user's dangling link, sticky folder", 01777, kOtherUser,
                 "../home/planted.xml", false, false},
        LinkCase{"the saver's own link to a foreign link, sticky folder", 01777, kOtherUser,
                 "../home/saved.xml", true, false},
        LinkCase{"the saver's own link, sticky folder", 01777, kSaver, "../home/saved.xml", false,
                 true},
        LinkCase{"the folder owner's link, sticky folder", 01777, 0, "../home/saved.xml", false,
                 true},
        LinkCase{"another user's link, folder not sticky", 0777, kOtherUser, "../home/saved.xml",
                 false, true},
        LinkCase{"another user's dangling link, folder not sticky", 0777, kOtherUser,
                 "../home/created.xml", false, true}),
    [](const ::testing::TestParamInfo<LinkCase>& info) {
        return TestNameOf(info.param.what);
    });

// What the tool follows for its lock is what the save follows.
TEST(ResolveWriteTarget, NamesTheEndOfTheChainOrRefusesAForeignLink) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant other users' links";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.Path().c_str(), 01777), 0);
    ASSERT_EQ(::symlink("later.xml", scratch.File("own.xml").c_str()), 0);
    ASSERT_EQ(::symlink("later.xml", scratch.File("foreign.xml").c_str()), 0);
    ASSERT_EQ(::lchown(scratch.File("foreign.xml").c_str(), kOtherUser, kGroup), 0);
    std::string target;
    EXPECT_EQ(platform::ResolveWriteTarget(scratch.File("own.xml").c_str(), &target),
              platform::WriteTarget::kFound);
    EXPECT_EQ(target, scratch.File("later.xml"));
    EXPECT_EQ(platform::ResolveWriteTarget(scratch.File("foreign.xml").c_str(), &target),
              platform::WriteTarget::kForeignLink);
    EXPECT_EQ(errno, EACCES);
}

}  // namespace

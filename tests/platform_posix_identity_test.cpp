// A save keeps the file it replaces the same file: owner, group, mode, hard
// links, extended attributes and ACLs. Where a replacement file cannot have
// them, the save writes the file in place. The cases of other users run as
// unprivileged users in a child process (the suite runs as root).
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <vevore/vevore.h>

#include "platform/platform.h"
#include "platform/posix/posix_file.h"
#include "tests/other_user.h"
#include "tests/scratch_files.h"

namespace {

namespace platform = vevore::platform;
using vevore_test::ReadFileBytes;
using vevore_test::ScratchFolder;
using vevore_test::TestNameOf;
using vevore_test::WriteFileBytes;

constexpr uid_t kOwner = 1000;
constexpr uid_t kOtherUser = 1001;
constexpr gid_t kSharedGroup = 100;

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path << ": " << std::strerror(errno);
    return info;
}

// Who saves: a user and group, or root (uid 0) without one capability.
struct Saver {
    uid_t uid;
    int droppedCapability = -1;
};

// Removes a capability from the process's effective and permitted sets.
bool DropCapability(int capability) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    const std::uint32_t bit = 1u << (capability % 32);
    data[capability / 32].effective &= ~bit;
    data[capability / 32].permitted &= ~bit;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Runs body in a child process as the saver (an unprivileged one in gid
// without supplementary groups) and returns its exit code: 0 for success,
// 100 when the switch failed.
int RunAs(const Saver& saver, gid_t gid, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        const bool switched = saver.uid == 0 ? DropCapability(saver.droppedCapability)
                                             : ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 &&
                                                   ::setuid(saver.uid) == 0;
        ::_exit(switched ? body() : 100);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 200;
    return WEXITSTATUS(status);
}

// A profile with one key; its file holds the value, so a test can tell the
// old content from the new.
int SaveProfileWith(const std::string& path, const char* value) {
    CXmlProfile profile;
    profile.WriteProfileStringA("section", "key", value);
    return profile.Save(path.c_str(), CXmlProfile::ENCODING_ANSI);
}

bool HoldsValue(const std::string& path, const std::string& value) {
    return ReadFileBytes(path).find("\"" + value + "\"") != std::string::npos;
}

// Names in a folder other than the given file: a save leaves no temporary
// file behind.
std::vector<std::string> OthersIn(const std::filesystem::path& folder, const std::string& name) {
    std::vector<std::string> others;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() != name) others.push_back(entry.path().filename().string());
    }
    return others;
}

// One case of another user's file, or a folder the saver may not write.
struct ForeignCase {
    const char* what;
    mode_t folderMode;
    uid_t folderOwner;
    gid_t folderGroup;
    mode_t fileMode;
    Saver saver;
    bool replaced;  // through a replacement file (a new inode), not in place
};

void PrintTo(const ForeignCase& c, std::ostream* out) { *out << c.what; }

class ReplaceIdentity : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ReplaceIdentity, SaveKeepsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to create other users' files";
    const ForeignCase& c = GetParam();
    ScratchFolder scratch;
    const std::string folder = scratch.File("shared");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, c.folderGroup), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    ASSERT_EQ(::chmod(scratch.Path().c_str(), 0755), 0);
    const std::string path = folder + "/a.xml";
    ASSERT_EQ(SaveProfileWith(path, "old"), 1);
    ASSERT_EQ(::chown(path.c_str(), kOwner, kSharedGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
    const ino_t oldInode = StatOf(path).st_ino;

    EXPECT_EQ(RunAs(c.saver, kSharedGroup, [&] { return SaveProfileWith(path, "new") == 1 ? 0 : 1; }), 0)
        << c.what << ": Save failed";

    const struct stat info = StatOf(path);
    EXPECT_EQ(info.st_uid, kOwner) << c.what;
    EXPECT_EQ(info.st_gid, kSharedGroup) << c.what;
    EXPECT_EQ(info.st_mode & 07777, c.fileMode) << c.what;
    EXPECT_TRUE(HoldsValue(path, "new")) << c.what << ": " << ReadFileBytes(path);
    EXPECT_EQ(info.st_ino != oldInode, c.replaced) << c.what;
    EXPECT_EQ(OthersIn(folder, "a.xml"), std::vector<std::string>{}) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceIdentity,
    ::testing::Values(
        // The owner saves in a group folder: the crash-safe replace, and the
        // new file has the old group and mode, not the saver's defaults.
        ForeignCase{"owner, group folder", 02775, 0, kSharedGroup, 0660, {kOwner}, true},
        // A member of the group saves the owner's file: no replacement file
        // could belong to the owner, so the file is written in place.
        ForeignCase{"group member, group folder", 02775, 0, kSharedGroup, 0660, {kOtherUser}, false},
        // Another user's file in a sticky folder, which refuses the rename.
        ForeignCase{"other user, sticky folder", 01777, 0, 0, 0666, {kOtherUser}, false},
        // The owner's file in a folder the owner may not write.
        ForeignCase{"owner, read-only folder", 0755, 0, 0, 0644, {kOwner}, false},
        // Privileged, but not to give files away: the owner cannot be set.
        ForeignCase{"root without chown", 0755, 0, 0, 0660, {0, CAP_CHOWN}, false},
        // Privileged to give the owner away, not to set the mode of another
        // user's file, in another user's sticky folder (where the temporary
        // file, once given away, is not the saver's to remove).
        ForeignCase{"root without fowner, sticky folder", 01777, kOtherUser, 0, 0644, {0, CAP_FOWNER},
                    false}),
    [](const ::testing::TestParamInfo<ForeignCase>& info) {
        return TestNameOf(info.param.what);
    });

TEST(ReplaceIdentityLinks, HardLinksShareTheNewContent) {
    ScratchFolder scratch;
    const std::string path = scratch.File("a.xml");
    const std::string link = scratch.File("hard.xml");
    ASSERT_EQ(SaveProfileWith(path, "old-and-longer-than-the-new-value"), 1);
    ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    const ino_t inode = StatOf(path).st_ino;

    ASSERT_EQ(SaveProfileWith(path, "new"), 1);
    EXPECT_EQ(StatOf(path).st_ino, inode);
    EXPECT_EQ(StatOf(link).st_ino, inode);
    EXPECT_EQ(StatOf(path).st_nlink, 2u);
    // Cut to the new length: the bytes equal a fresh save of the same profile.
    const std::string fresh = scratch.File("fresh.xml");
    ASSERT_EQ(SaveProfileWith(fresh, "new"), 1);
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(fresh));
    EXPECT_EQ(ReadFileBytes(link), ReadFileBytes(fresh));
}

// Written in place, the file changes only at the commit: a save that fails
// or is abandoned before it leaves the old content whole.
TEST(ReplaceIdentityLinks, InPlaceWritesNothingBeforeTheCommit) {
    ScratchFolder scratch;
    const std::string path = scratch.File("a.xml");
    WriteFileBytes(path, "old content");
    ASSERT_EQ(::link(path.c_str(), scratch.File("hard.xml").c_str()), 0);
    const std::string big(300000, 'x');

    platform::FileHandle file = platform::OpenReplace(path.c_str());
    ASSERT_TRUE(platform::IsValid(file));
    ASSERT_TRUE(platform::WriteAllBytes(file, big.data(), big.size()));
    EXPECT_EQ(ReadFileBytes(path), "old content");
    platform::AbortReplace(file);
    EXPECT_EQ(ReadFileBytes(path), "old content");

    file = platform::OpenReplace(path.c_str());
    ASSERT_TRUE(platform::IsValid(file));
    ASSERT_TRUE(platform::WriteAllBytes(file, big.data(), big.size()));
    EXPECT_FALSE(platform::WriteBytes(file, nullptr, 5));
    EXPECT_FALSE(platform::CommitReplace(file));
    EXPECT_EQ(ReadFileBytes(path), "old content");
    EXPECT_EQ(OthersIn(scratch.Path(), "a.xml"), std::vector<std::string>{"hard.xml"});
}

// An ACL entry as the kernel keeps it: a tag, permissions and an id.
struct AclEntry {
    std::uint16_t tag, permissions;
    std::uint32_t id;
};
constexpr std::uint16_t kAclOwner = 0x01, kAclUser = 0x02, kAclGroupOwner = 0x04,
                        kAclMask = 0x10, kAclOther = 0x20;
constexpr std::uint32_t kNoId = ~0u;

// An ACL in the form the kernel keeps in system.posix_acl_access: a version
// word, then the entries, sorted by tag and id.
std::string AclOf(std::initializer_list<AclEntry> entries) {
    std::string value;
    const std::uint32_t version = 2;
    value.append(reinterpret_cast<const char*>(&version), sizeof version);
    for (const AclEntry& entry : entries) {
        value.append(reinterpret_cast<const char*>(&entry.tag), 2);
        value.append(reinterpret_cast<const char*>(&entry.permissions), 2);
        value.append(reinterpret_cast<const char*>(&entry.id), 4);
    }
    return value;
}

// Owner rw, the named user rw, the owning group r, mask rw, others nothing.
std::string AclValue(std::uint32_t namedUser) {
    return AclOf({{kAclOwner, 6, kNoId},
                  {kAclUser, 6, namedUser},
                  {kAclGroupOwner, 4, kNoId},
                  {kAclMask, 6, kNoId},
                  {kAclOther, 0, kNoId}});
}

// The attribute's value, or "<none>" when the file has no such attribute.
std::string AttributeOf(const std::string& path, const char* name) {
    char buffer[512];
    const ssize_t length = ::getxattr(path.c_str(), name, buffer, sizeof buffer);
    return length < 0 ? std::string("<none>") : std::string(buffer, static_cast<std::size_t>(length));
}

bool SetAttribute(const std::string& path, const char* name, const std::string& value) {
    return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

TEST(ReplaceIdentityAttributes, ExtendedAttributesAndAclsStay) {
    ScratchFolder scratch;
    const std::string path = scratch.File("a.xml");
    ASSERT_EQ(SaveProfileWith(path, "old"), 1);
    if (!SetAttribute(path, "user.origin", "test value")) {
        GTEST_SKIP() << "the file system refuses extended attributes: " << std::strerror(errno);
    }
    const std::string acl = AclValue(kOwner);
    const bool withAcl = SetAttribute(path, "system.posix_acl_access", acl);
    const mode_t mode = StatOf(path).st_mode & 07777;
    const ino_t inode = StatOf(path).st_ino;

    ASSERT_EQ(SaveProfileWith(path, "new"), 1);
    EXPECT_NE(StatOf(path).st_ino, inode) << "a replacement file, not in place";
    EXPECT_TRUE(HoldsValue(path, "new"));
    EXPECT_EQ(AttributeOf(path, "user.origin"), "test value");
    if (withAcl) {
        EXPECT_EQ(AttributeOf(path, "system.posix_acl_access"), acl);
    }
    EXPECT_EQ(StatOf(path).st_mode & 07777, mode);
}

// The folder's default ACL reaches a new file; a replacement must not bring
// it to a file that had no ACL.
TEST(ReplaceIdentityAttributes, InheritedAclIsNotAdded) {
    ScratchFolder scratch;
    const std::string path = scratch.File("a.xml");
    ASSERT_EQ(SaveProfileWith(path, "old"), 1);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    if (!SetAttribute(scratch.Path().string(), "system.posix_acl_default", AclValue(kOwner))) {
        GTEST_SKIP() << "the file system refuses ACLs: " << std::strerror(errno);
    }
    ASSERT_EQ(SaveProfileWith(path, "new"), 1);
    EXPECT_TRUE(HoldsValue(path, "new"));
    EXPECT_EQ(AttributeOf(path, "system.posix_acl_access"), "<none>");
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
}

// Who may open a file, as the kernel decides it for each of the users
// below: two bits each (read, write), in their order.
struct Principal {
    uid_t uid;
    gid_t gid;
};
constexpr uid_t kGroupMember = 1002, kStranger = 1003, kNamedByFolder = 1004;
const Principal kPrincipals[] = {{kOwner, kSharedGroup},
                                 {kOtherUser, kOtherUser},
                                 {kGroupMember, kSharedGroup},
                                 {kStranger, kStranger},
                                 {kNamedByFolder, kNamedByFolder}};

unsigned AccessOf(const std::string& path) {
    unsigned bits = 0, shift = 0;
    for (const Principal& user : kPrincipals) {
        const int access = vevore_test::RunAsUser(user.uid, user.gid, {}, [&] {
            return (::access(path.c_str(), R_OK) == 0 ? 1 : 0) |
                   (::access(path.c_str(), W_OK) == 0 ? 2 : 0);
        });
        EXPECT_LT(access, 4) << "user " << user.uid;
        bits |= static_cast<unsigned>(access & 3) << shift;
        shift += 2;
    }
    return bits;
}

// The users that bits let read or write.
std::string Describe(unsigned bits) {
    std::string text;
    for (const Principal& user : kPrincipals) {
        if ((bits & 1) != 0) text += " " + std::to_string(user.uid) + " reads";
        if ((bits & 2) != 0) text += " " + std::to_string(user.uid) + " writes";
        bits >>= 2;
    }
    return text.empty() ? " nobody" : text;
}

// The temporary file is open to whoever its permissions admit from the
// moment it exists: no step of giving it the old file's identity may admit
// anyone the old file does not. The old file's ACL denies its owning group,
// which its mode alone would admit, and the folder's default ACL names a
// user the old file does not know.
// The temporary file is made by root (given away later) or by the owner
// (whose group may differ).
class ReplaceIdentitySteps : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(ReplaceIdentitySteps, NoStepAdmitsMoreThanTheOldFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to check other users' access";
    const bool folderDefaultAcl = std::get<0>(GetParam());
    const bool madeByOwner = std::get<1>(GetParam());
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.Path().c_str(), 0755), 0);
    const std::string folder = scratch.File("dir");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/a.xml";
    WriteFileBytes(path, "old");
    ASSERT_EQ(::chown(path.c_str(), kOwner, kSharedGroup), 0);
    const std::string acl = AclOf({{kAclOwner, 6, kNoId},
                                   {kAclUser, 6, kOtherUser},
                                   {kAclGroupOwner, 0, kNoId},
                                   {kAclMask, 6, kNoId},
                                   {kAclOther, 0, kNoId}});
    if (!SetAttribute(path, "system.posix_acl_access", acl)) {
        GTEST_SKIP() << "the file system refuses ACLs: " << std::strerror(errno);
    }
    if (folderDefaultAcl) {
        ASSERT_TRUE(SetAttribute(folder, "system.posix_acl_default",
                                 AclOf({{kAclOwner, 6, kNoId},
                                        {kAclUser, 6, kNamedByFolder},
                                        {kAclGroupOwner, 4, kNoId},
                                        {kAclMask, 6, kNoId},
                                        {kAclOther, 4, kNoId}})));
    }
    const unsigned allowed = AccessOf(path);
    ASSERT_EQ(Describe(allowed), " 1000 reads 1000 writes 1001 reads 1001 writes");

    // Created as the replace creates its temporary file.
    const std::string temp = folder + "/.a.xml.tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    if (madeByOwner) {
        ASSERT_EQ(::fchown(fd, kOwner, kOwner), 0);
    }
    std::vector<unsigned> steps{AccessOf(temp)};
    EXPECT_TRUE(platform::posix::GiveIdentity(fd, path, StatOf(path),
                                              [&] { steps.push_back(AccessOf(temp)); }));
    ::close(fd);

    for (std::size_t step = 0; step < steps.size(); ++step) {
        EXPECT_EQ(Describe(steps[step] & ~allowed), " nobody") << "after step " << step;
    }
    EXPECT_EQ(Describe(steps.back()), Describe(allowed));
    EXPECT_EQ(AttributeOf(temp, "system.posix_acl_access"), acl);
    EXPECT_EQ(StatOf(temp).st_mode & 07777, StatOf(path).st_mode & 07777);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceIdentitySteps, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<bool, bool>>& info) {
        return std::string(std::get<0>(info.param) ? "FolderDefaultAcl" : "PlainFolder") +
               (std::get<1>(info.param) ? "MadeByOwner" : "MadeByRoot");
    });

}  // namespace

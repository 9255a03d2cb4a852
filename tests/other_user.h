// Runs part of a test as another, unprivileged user: in a forked child that
// gives up root for good (setresgid, setgroups, setresuid), so that the
// parent, which made the files, stays root. Tests that use it skip without
// root.
#ifndef VEVORE_TESTS_OTHER_USER_H
#define VEVORE_TESTS_OTHER_USER_H

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace vevore_test {

// Exit code of a child whose switch of user failed, and of one that did
// not end by itself.
constexpr int kSwitchFailed = 100;
constexpr int kChildLost = 200;

// Runs body as uid with the group gid and the supplementary groups given;
// returns body's result (0 to 99), or one of the codes above.
inline int RunAsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
                     const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        const bool switched = ::setgroups(groups.size(), groups.data()) == 0 &&
                              ::setresgid(gid, gid, gid) == 0 && ::setresuid(uid, uid, uid) == 0;
        ::_exit(switched ? body() : kSwitchFailed);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return kChildLost;
    return WEXITSTATUS(status);
}

}  // namespace vevore_test

#endif

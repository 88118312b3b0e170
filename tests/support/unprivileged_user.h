#pragma once
// Runs test code as a user whom file modes bind, so that a test of a folder
// or file without rights also holds where the tests run as root. POSIX only.

#include <sys/types.h>

#include <functional>
#include <string>

namespace zantor::testing {

/// The user and group that RunAsUnprivilegedUser becomes when the tests run
/// as root: nobody.
inline constexpr uid_t kUnprivilegedUid = 65534;
inline constexpr gid_t kUnprivilegedGid = 65534;

/// Runs `body` in a forked child as a user whom file modes bind: the current
/// user, or, when that is root, kUnprivilegedUid with kUnprivilegedGid and no
/// other group. As root, the folder `tree` and everything in it (links not
/// followed) is first given to that user, so the body can work there as its
/// owner, and stays theirs; the folders above `tree` must let every user
/// through, as the system's temporary folder does.
///
/// GoogleTest failures in `body` (a fatal one ends it as usual), a skip, an
/// exception that leaves it and a child that ends before it returns become
/// non-fatal failures of the calling test, at the place they name.
void RunAsUnprivilegedUser(const std::string& tree,
                           const std::function<void()>& body);

}  // namespace zantor::testing

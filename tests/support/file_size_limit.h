#pragma once
// Runs code in a child process whose files may not grow past a size, the
// way a full disk stops a write half way. POSIX only.

#include <cstddef>
#include <functional>

namespace zantor::testing {

/// Runs `body` in a forked child with RLIMIT_FSIZE at `limit_bytes` (a write
/// past it fails with EFBIG instead of raising SIGXFSZ) and returns the
/// child's exit status: what `body` returned, or -1 when the child did not
/// exit normally.
int ExitStatusUnderFileSizeLimit(size_t limit_bytes,
                                 const std::function<int()>& body);

}  // namespace zantor::testing

/*
 * Limits and runs the body in a forked child, so the calling process keeps its own limit and
 * signal handling.
 */
#include "tests/support/file_size_limit.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace zantor::testing {

int ExitStatusUnderFileSizeLimit(size_t limit_bytes,
                                 const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{limit_bytes, limit_bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Remains the exit status when the body throws.
    int status = 3;
    try {
      status = body();
    } catch (...) {
    }
    // Skips the exit handlers and unflushed stdio buffers inherited from the parent.
    _exit(status);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zantor::testing

#pragma once
// A program kept running beside the tests, started in the background and
// ended with them. POSIX only.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace zantor::testing {

/// A program started in the background whose first line of standard
/// output says it is ready; ended (SIGTERM) when destroyed.
class BackgroundProgram {
 public:
  /// Starts `args` (the program first, looked up in PATH) and waits up to
  /// 20 seconds for its first line; line() is empty when none came.
  explicit BackgroundProgram(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // A test program that crashes takes the program along: one left
      // behind would hold the test runner's output open.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::dup2(out[1], STDOUT_FILENO);
      std::vector<char*> argv;
      for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    pollfd wait_for = {out[0], POLLIN, 0};
    while (pid_ > 0 && ::poll(&wait_for, 1, 20000) > 0) {
      char c;
      if (::read(out[0], &c, 1) != 1 || c == '\n') break;
      line_ += c;
    }
    ::close(out[0]);
  }
  ~BackgroundProgram() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  /// The first line the program printed, without its line end.
  const std::string& line() const { return line_; }

 private:
  pid_t pid_ = -1;
  std::string line_;
};

}  // namespace zantor::testing

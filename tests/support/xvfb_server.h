#pragma once
// A private X server (Xvfb) for the tests that need a desktop, on a
// display number that the server itself finds free. POSIX only.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zantor::testing {

class XvfbServer {
 public:
  /// Starts Xvfb and waits until it accepts connections; display() is
  /// empty when it could not be started.
  XvfbServer() {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // A test program that crashes takes its server along: a server left
      // behind would hold the test runner's output open.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      // Xvfb writes the display number it chose to this descriptor once it
      // is ready.
      int fd = ::fcntl(report[1], F_DUPFD, 10);
      std::string fd_text = std::to_string(fd);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0",
               "800x600x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(report[1]);
    std::string number;
    pollfd wait_for = {report[0], POLLIN, 0};
    while (pid_ > 0 && ::poll(&wait_for, 1, 20000) > 0) {
      char c;
      if (::read(report[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(report[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XvfbServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  /// The display name, ":N"; empty when the server did not start.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace zantor::testing

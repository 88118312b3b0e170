#include "tests/support/unprivileged_user.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace zantor::testing {
namespace {

using ::testing::TestPartResult;
using ::testing::TestPartResultArray;

// One failure of the body, as the child reports it to the parent.
struct Failure {
  std::string file;
  int line = -1;
  std::string message;
};

// The child's report is a sequence of fields, each "<length>:<bytes>": the
// number of failures, then the file, line and message of each. Only a child
// whose body returned writes it, so a report cut short tells that the body
// never returned.
void AddField(std::string& report, std::string_view field) {
  report += std::to_string(field.size());
  report += ':';
  report += field;
}

std::string ReportOf(const TestPartResultArray& results) {
  std::vector<const TestPartResult*> failures;
  for (int i = 0; i < results.size(); ++i) {
    if (!results.GetTestPartResult(i).passed()) {
      failures.push_back(&results.GetTestPartResult(i));
    }
  }
  std::string report;
  AddField(report, std::to_string(failures.size()));
  for (const TestPartResult* failure : failures) {
    AddField(report, failure->file_name() ? failure->file_name() : "");
    AddField(report, std::to_string(failure->line_number()));
    AddField(report,
             std::string(failure->skipped() ? "the body skipped: " : "") +
                 failure->message());
  }
  return report;
}

// The next field of `rest`, which it leaves behind; nothing when the report
// ends before the field does.
std::optional<std::string_view> NextField(std::string_view& rest) {
  const size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  size_t length = 0;
  const auto [end, error] =
      std::from_chars(rest.data(), rest.data() + colon, length);
  if (error != std::errc() || end != rest.data() + colon) return std::nullopt;
  if (rest.size() - colon - 1 < length) return std::nullopt;
  const std::string_view field = rest.substr(colon + 1, length);
  rest.remove_prefix(colon + 1 + length);
  return field;
}

template <typename Number>
std::optional<Number> NextNumber(std::string_view& rest) {
  const std::optional<std::string_view> field = NextField(rest);
  if (!field) return std::nullopt;
  Number number{};
  const auto [end, error] =
      std::from_chars(field->data(), field->data() + field->size(), number);
  if (error != std::errc() || end != field->data() + field->size())
    return std::nullopt;
  return number;
}

// The failures of a whole report; nothing when it was cut short.
std::optional<std::vector<Failure>> ParseReport(std::string_view report) {
  const std::optional<size_t> count = NextNumber<size_t>(report);
  if (!count) return std::nullopt;
  std::vector<Failure> failures;
  for (size_t i = 0; i < *count; ++i) {
    const std::optional<std::string_view> file = NextField(report);
    const std::optional<int> line = NextNumber<int>(report);
    const std::optional<std::string_view> message = NextField(report);
    if (!file || !line || !message) return std::nullopt;
    failures.push_back({std::string(*file), *line, std::string(*message)});
  }
  if (!report.empty()) return std::nullopt;
  return failures;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(count));
  }
}

bool GiveToUnprivilegedUser(const fs::path& path) {
  // lchown: a link is given itself, never what it points at.
  if (lchown(path.c_str(), kUnprivilegedUid, kUnprivilegedGid) == 0)
    return true;
  ADD_FAILURE() << "cannot give " << path << " to uid " << kUnprivilegedUid
                << ": " << std::strerror(errno);
  return false;
}

// Gives `tree` to the unprivileged user and becomes that user; false, with
// a failure recorded, where the system refuses either.
bool BecomeUnprivilegedUser(const std::string& tree) {
  if (!GiveToUnprivilegedUser(tree)) return false;
  std::error_code error;
  for (fs::recursive_directory_iterator it(tree, error), end; it != end;
       it.increment(error)) {
    if (!GiveToUnprivilegedUser(it->path())) return false;
  }
  if (error) {
    ADD_FAILURE() << "cannot list " << tree << ": " << error.message();
    return false;
  }
  if (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedGid) != 0 ||
      setuid(kUnprivilegedUid) != 0) {
    ADD_FAILURE() << "cannot become uid " << kUnprivilegedUid << ": "
                  << std::strerror(errno);
    return false;
  }
  fs::path folder(tree);
  if (!folder.has_filename()) folder = folder.parent_path();
  const fs::path above =
      folder.has_parent_path() ? folder.parent_path() : fs::path(".");
  if (access(above.c_str(), X_OK) != 0) {
    ADD_FAILURE() << "uid " << kUnprivilegedUid << " cannot get through "
                  << above << " to " << tree << ": " << std::strerror(errno);
    return false;
  }
  return true;
}

void RunBody(const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& error) {
    ADD_FAILURE() << "the body threw: " << error.what();
  } catch (...) {
    ADD_FAILURE() << "the body threw something that is no std::exception";
  }
}

[[noreturn]] void RunChild(int report_fd, const std::string& tree,
                           const std::function<void()>& body) {
  TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::
            INTERCEPT_ONLY_CURRENT_THREAD,
        &results);
    if (geteuid() != 0 || BecomeUnprivilegedUser(tree)) RunBody(body);
  }
  // _exit: the parent's exit handlers and output buffers are the parent's.
  _exit(WriteAll(report_fd, ReportOf(results)) ? 0 : 1);
}

std::string HowItEnded(int status) {
  if (WIFSIGNALED(status))
    return "by signal " + std::to_string(WTERMSIG(status));
  return "with exit status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

void RunAsUnprivilegedUser(const std::string& tree,
                           const std::function<void()>& body) {
  int ends[2];
  if (pipe(ends) != 0) {
    ADD_FAILURE() << "no pipe for the child's report: " << std::strerror(errno);
    return;
  }
  // A program that the body starts must not hold the report open.
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  fcntl(ends[1], F_SETFD, FD_CLOEXEC);
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "cannot fork: " << std::strerror(errno);
    close(ends[0]);
    close(ends[1]);
    return;
  }
  if (pid == 0) {
    close(ends[0]);
    RunChild(ends[1], tree, body);
  }
  close(ends[1]);
  const std::string report = ReadAll(ends[0]);
  close(ends[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "cannot wait for the child: " << std::strerror(errno);
      return;
    }
  }
  const std::optional<std::vector<Failure>> failures = ParseReport(report);
  if (!failures) {
    ADD_FAILURE() << "the child ended " << HowItEnded(status)
                  << " before the body returned";
    return;
  }
  for (const Failure& failure : *failures) {
    // ADD_FAILURE starts the message with "Failed" again.
    std::string_view message = failure.message;
    if (message.starts_with("Failed\n")) message.remove_prefix(7);
    if (failure.file.empty()) {
      ADD_FAILURE() << message;
    } else {
      ADD_FAILURE_AT(failure.file.c_str(), failure.line) << message;
    }
  }
}

}  // namespace zantor::testing

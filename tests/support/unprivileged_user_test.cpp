#include "tests/support/unprivileged_user.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace zantor::testing {
namespace {

namespace fs = std::filesystem;

using UnprivilegedUserTest = TempDirTest;

// The body is bound by file modes, even as root, yet owns the tree: a file
// whose mode shuts out its owner stays shut, and a sub-folder takes a new
// file.
TEST_F(UnprivilegedUserTest, BodyIsBoundByModesAndOwnsTheTree) {
  WriteBytes(dir / "shut", "secret");
  ASSERT_EQ(chmod((dir / "shut").c_str(), 0), 0);
  fs::create_directory(dir / "sub");

  RunAsUnprivilegedUser(dir.path(), [&] {
    EXPECT_NE(geteuid(), 0u);
    const int fd = open((dir / "shut").c_str(), O_RDONLY);
    const int error = errno;
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(error, EACCES);
    WriteBytes(dir / "sub/new", "written by the body");
  });
  EXPECT_EQ(ReadBytes(dir / "sub/new"), "written by the body");
}

// Whatever goes wrong in the child becomes exactly one failure of the test
// that called it, so a body can neither fail nor end unseen.
TEST_F(UnprivilegedUserTest, WhatGoesWrongInTheBodyFailsTheCaller) {
  const struct {
    const char* what;
    std::function<void()> body;
    const char* reported;
  } cases[] = {
      {"an expectation", [] { EXPECT_EQ(1, 2) << "expectation marker"; },
       "expectation marker"},
      {"a fatal failure", [] { FAIL() << "fatal marker"; }, "fatal marker"},
      {"a skip", [] { GTEST_SKIP() << "skip marker"; },
       "the body skipped: skip marker"},
      {"an exception", [] { throw std::runtime_error("thrown marker"); },
       "thrown marker"},
      {"an exit", [] { _exit(0); },
       "ended with exit status 0 before the body returned"},
      {"a signal", [] { raise(SIGKILL); },
       "ended by signal 9 before the body returned"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NONFATAL_FAILURE(RunAsUnprivilegedUser(dir.path(), c.body),
                            c.reported);
  }
}

TEST_F(UnprivilegedUserTest, FailuresKeepTheirPlaceAndOrder) {
  ::testing::TestPartResultArray results;
  int line = 0;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::
            INTERCEPT_ONLY_CURRENT_THREAD,
        &results);
    line = __LINE__;
    RunAsUnprivilegedUser(dir.path(), [] {
      ADD_FAILURE() << "first";   // line + 2
      ADD_FAILURE() << "second";  // line + 3
    });
  }
  ASSERT_EQ(results.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const ::testing::TestPartResult& result = results.GetTestPartResult(i);
    EXPECT_TRUE(result.nonfatally_failed());
    EXPECT_STREQ(result.file_name(), __FILE__);
    EXPECT_EQ(result.line_number(), line + 2 + i);
    EXPECT_THAT(result.message(),
                ::testing::HasSubstr(i == 0 ? "first" : "second"));
  }
}

}  // namespace
}  // namespace zantor::testing

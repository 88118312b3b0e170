// zantor-cli run as the real program on the private X server, with the
// stand-in encoder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/run_program.h"

namespace zantor::e2e {
namespace {

using testing::RunProgram;
using testing::WriteBytes;

class CliRunTest : public BatchRunFolder {
 protected:
  void SetUp() override {
    BatchRunFolder::SetUp();
    std::filesystem::copy_file(ZANTOR_CLI, app_dir + "zantor-cli");
  }
};

TEST_F(CliRunTest, RunWaitsForTheEncoderAndItsWindow) {
  std::vector<std::string> args = {"run", "--interval-ms", "400", "-t", "t.job",
                                   "-d",  out_dir,         "-p",  "ep"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  // The encoder opens its window only after the first tick: its process
  // alone says that it is at work then.
  testing::ProgramResult result =
      RunProgram(app_dir + "zantor-cli", args, {}, {},
                 {"ZANTOR_STAND_IN_OPEN_MS=1000", "ZANTOR_STAND_IN_JOB_MS=400",
                  testing::SilentSoundDevice(dir.path())});
  ASSERT_EQ(result.status, 0) << result.err;

  const std::vector<std::string> lines = testing::Lines(result.out);
  ASSERT_GE(lines.size(), 4u) << result.out;
  EXPECT_EQ(lines.front(), ExpectedCommandLine());
  EXPECT_EQ(lines.back(), "3 of 3 outputs made");
  // "wait." at every tick, each job's line as soon as the next output has
  // appeared: the first jobs' lines come while the encoder still works.
  const auto complete = std::find(lines.begin(), lines.end(), "complete.");
  ASSERT_NE(complete, lines.end()) << result.out;
  std::vector<std::string> jobs;
  for (auto line = lines.begin() + 1; line != lines.end() - 1; ++line) {
    if (*line == "wait." || line == complete ||
        line->find("VirtualDubMod.exe") != std::string::npos) {
      continue;
    }
    jobs.push_back(line->substr(0, line->find('\t', 2)));
  }
  EXPECT_THAT(jobs, ::testing::ElementsAre("1\tmade", "2\tmade", "3\tmade"))
      << result.out;
  const auto first_job = std::find_if(
      lines.begin(), lines.end(),
      [](const std::string& line) { return line.rfind("1\t", 0) == 0; });
  EXPECT_LT(first_job, complete) << result.out;
  ExpectOutputsWritten();
}

}  // namespace
}  // namespace zantor::e2e

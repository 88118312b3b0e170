// zantor-cli run as the real program on the private X server, with the
// stand-in encoder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
  // "complete.", then a line per job and the count of outputs made.
  const size_t outcome = inputs.size() + 1;
  ASSERT_GE(lines.size(), 3 + outcome) << result.out;
  EXPECT_EQ(lines[lines.size() - 1 - outcome], "complete.");
  EXPECT_EQ(lines.back(), "3 of 3 outputs made");
  EXPECT_THAT(
      std::vector<std::string>(lines.begin() + 1, lines.end() - 1 - outcome),
      ::testing::Each("wait."));
  ExpectOutputsWritten();
}

}  // namespace
}  // namespace zantor::e2e

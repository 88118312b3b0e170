// A batch that gets past a bad job, and several encoders at once, with the
// real zantor-cli, launcher and X11 watch and the stand-in encoder on the
// private X server: an error box and a crash each fail their job alone and
// the encoder starts again on the jobs after it; three encoders share nine
// jobs; a successor started with /x first ends after its box.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tools/avi_writer.h"

namespace zantor::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ProgramResult;
using testing::ReadBytes;
using testing::RunProgram;
using testing::WriteBytes;

class BadJobTest : public BatchRunFolder {
 protected:
  void SetUp() override {
    BatchRunFolder::SetUp();
    std::filesystem::copy_file(ZANTOR_CLI, app_dir + "zantor-cli");
  }

  ProgramResult Run(std::vector<std::string> options,
                    std::vector<std::string> env) {
    std::vector<std::string> args = {
        "run", "--interval-ms", "300", "-t", "t.job",
        "-d",  out_dir,         "-p",  "ep"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), inputs.begin(), inputs.end());
    env.push_back(testing::SilentSoundDevice(dir.path()));
    env.push_back("ZANTOR_STAND_IN_LOG=" + log);
    return RunProgram(app_dir + "zantor-cli", args, {}, {}, env);
  }
  // Each job's number and state, in the order the lines came.
  static std::vector<std::string> JobStates(const std::string& out) {
    std::vector<std::string> states;
    for (const std::string& line : testing::Lines(out)) {
      const size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      states.push_back(line.substr(0, line.find('\t', tab + 1)));
    }
    return states;
  }
  // The lines that start an encoder.
  static std::vector<std::string> Starts(const std::string& out,
                                         const std::string& program) {
    std::vector<std::string> starts;
    for (const std::string& line : testing::Lines(out)) {
      if (line.find(program) != std::string::npos) starts.push_back(line);
    }
    return starts;
  }

  const std::string log = dir / "jobs.log";
};

TEST_F(BadJobTest, ABoxAndACrashEachFailTheirJobAndTheBatchGoesOn) {
  for (const char* name : {"d.mpg", "e.mpg", "f.mpg"}) AddInput(name);
  const ProgramResult result =
      Run({}, {"ZANTOR_STAND_IN_BOX=b.mpg", "ZANTOR_STAND_IN_CRASH=d.mpg",
               "ZANTOR_STAND_IN_JOB_MS=200"});
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  EXPECT_THAT(JobStates(result.out),
              ElementsAre("1\tmade", "2\tfailed", "3\tmade", "4\tfailed",
                          "5\tmade", "6\tmade"))
      << result.out;
  // The box's title where its text cannot be read; the crash's own words.
  EXPECT_THAT(result.out, HasSubstr("\t-\tVirtualDubMod Error\n"));
  EXPECT_THAT(result.out, HasSubstr("\tthe encoder ended without finishing\n"));
  EXPECT_THAT(result.out, HasSubstr("\n4 of 6 outputs made\n"));
  // Started three times: on the whole list, then on the jobs after each
  // failed one, with their own numbers.
  const std::vector<std::string> starts =
      Starts(result.out, "VirtualDubMod.exe");
  ASSERT_EQ(starts.size(), 3u) << result.out;
  EXPECT_EQ(starts[0], ExpectedCommandLine());
  EXPECT_THAT(starts[1], HasSubstr(" /x /s\"" + WinePath(app_dir) +
                                   "temp-jobs\\job-3-6.jobs\""));
  EXPECT_THAT(starts[2], HasSubstr("temp-jobs\\job-5-6.jobs\""));
  EXPECT_THAT(ReadBytes(app_dir + "temp-jobs/job-5-6.jobs"),
              HasSubstr("// $job \"Job 5\""));
  for (int k : {1, 3, 5, 6}) {
    EXPECT_EQ(ReadBytes(out_dir + "/ep" + std::to_string(k) + ".avi"),
              tools::StandInAvi(ReadBytes(inputs[static_cast<size_t>(k - 1)])))
        << k;
  }
}

TEST_F(BadJobTest, ThreeEncodersShareNineJobsNeverMoreThanThreeAtOnce) {
  for (const char* name :
       {"d.mpg", "e.mpg", "f.mpg", "g.mpg", "h.mpg", "i.mpg"}) {
    AddInput(name);
  }
  const ProgramResult result =
      Run({"--encoders", "3"}, {"ZANTOR_STAND_IN_JOB_MS=700"});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("\n9 of 9 outputs made\n"));
  ExpectOutputsWritten();
  EXPECT_EQ(Starts(result.out, "VirtualDubMod.exe").size(), 9u) << result.out;

  // How many jobs ran at once, from the stand-ins' own record.
  std::istringstream lines(ReadBytes(log));
  std::vector<std::pair<int64_t, int>> events;
  std::string word, job, number;
  int64_t at = 0;
  while (lines >> word >> job >> number >> at) {
    events.push_back({at, word == "start" ? 1 : -1});
  }
  ASSERT_EQ(events.size(), 18u) << ReadBytes(log);
  // An end before a start at the same moment.
  std::sort(events.begin(), events.end());
  int running = 0, most = 0;
  for (const auto& event : events) {
    running += event.second;
    most = std::max(most, running);
  }
  EXPECT_EQ(most, 3);
  EXPECT_EQ(running, 0);
}

// The successor skips every switch after a /s whose script failed: started
// with /x first, it ends after its box instead of staying open.
TEST_F(BadJobTest, ASuccessorStartedWithExitFirstEndsAfterItsBox) {
  const std::string successor_dir = dir / "vd";
  std::filesystem::create_directories(successor_dir);
  std::filesystem::copy_file(ZANTOR_STAND_IN_ENCODER,
                             successor_dir + "/VirtualDub64.exe");
  WriteBytes(app_dir + "zantor.ini",
             "vdmdir=" + successor_dir +
                 "\r\nendwav=end.wav\r\nencoder=VirtualDub64.exe\r\n"
                 "titleword=VirtualDub\r\n");
  const ProgramResult result = Run({}, {"ZANTOR_STAND_IN_BOX=b.mpg"});
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  EXPECT_THAT(JobStates(result.out),
              ElementsAre("1\tmade", "2\tfailed", "3\tmade"))
      << result.out;
  EXPECT_THAT(result.out, HasSubstr("\t-\tVirtualDub64 Error\n"));
  const std::vector<std::string> starts =
      Starts(result.out, "VirtualDub64.exe");
  ASSERT_EQ(starts.size(), 2u) << result.out;
  EXPECT_EQ(starts[0], successor_dir + "\\VirtualDub64.exe /x /s\"" +
                           WinePath(app_dir) + "temp.jobs\"");
}

}  // namespace
}  // namespace zantor::e2e

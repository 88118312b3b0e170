// The outputs of a Run while the encoder works: which jobs are settled as
// later outputs appear, what each settled job's outcome is, and that an
// outcome, once taken, stays.

#include "core/output_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/avi_writer.h"

namespace zantor {
namespace {

using std::chrono::hours;
using std::chrono::system_clock;
using testing::WriteBytes;

class OutputWatchTest : public testing::TempDirTest {
 protected:
  // A Run of `count` jobs, numbered from 1, that started a second ago.
  OutputWatch Watch(size_t count) {
    RunRecord run{system_clock::now() - std::chrono::seconds(1), {}};
    for (size_t k = 0; k < count; ++k) run.jobs.push_back(Job(k));
    return OutputWatch(run, EncoderHost::kWindows, "");
  }
  RunJob Job(size_t place) {
    const int64_t number = static_cast<int64_t>(place) + 1;
    return RunJob{number, "in.mpg", Output(place)};
  }
  std::string Output(size_t place) {
    return dir / ("ep" + std::to_string(place + 1) + ".avi");
  }
  // The encoder writes job `place`'s output, finished or not.
  void Write(size_t place, bool finished = true) {
    WriteBytes(Output(place), tools::StandInAvi("", finished));
  }
  static std::vector<OutputState> States(const OutputWatch& watch) {
    std::vector<OutputState> states;
    for (const JobOutcome& outcome : watch.settled())
      states.push_back(outcome.state);
    return states;
  }
};

using State = OutputState;

TEST_F(OutputWatchTest, AJobIsSettledOnceALaterOutputAppears) {
  OutputWatch watch = Watch(4);
  EXPECT_EQ(watch.Look(), 0u);
  EXPECT_EQ(watch.working(), 0u);
  // The first output is being written: nothing is over yet.
  Write(0, false);
  EXPECT_EQ(watch.Look(), 0u);
  EXPECT_EQ(watch.working(), 0u);
  Write(0);
  Write(1, false);
  EXPECT_EQ(watch.Look(), 1u);
  EXPECT_EQ(States(watch), std::vector<State>{State::kMade});
  EXPECT_EQ(watch.working(), 1u);
  // Job 2 was left unfinished and job 3 failed before writing: job 4's
  // output settles both.
  Write(3, false);
  EXPECT_EQ(watch.Look(), 2u);
  EXPECT_EQ(States(watch), (std::vector<State>{State::kMade, State::kIncomplete,
                                               State::kMissing}));
  EXPECT_EQ(watch.working(), 3u);
  EXPECT_EQ(watch.made(), 1u);
  // The watch ends: the last job is settled as it was left.
  EXPECT_EQ(watch.Finish(), 1u);
  EXPECT_EQ(States(watch).back(), State::kIncomplete);
  EXPECT_EQ(watch.working(), std::nullopt);
  EXPECT_EQ(watch.Finish(), 0u);
  EXPECT_EQ(watch.settled()[2].job.number, 3);
}

TEST_F(OutputWatchTest, AnOutputLeftFromAnEarlierRunSettlesNothing) {
  OutputWatch watch = Watch(3);
  Write(2);
  std::filesystem::last_write_time(
      Output(2), std::filesystem::last_write_time(Output(2)) - hours(1));
  EXPECT_EQ(watch.Look(), 0u);
  EXPECT_EQ(watch.Finish(), 3u);
  EXPECT_EQ(States(watch), (std::vector<State>{State::kMissing, State::kMissing,
                                               State::kMissing}));
}

TEST_F(OutputWatchTest, ASettledOutcomeIsTakenOnce) {
  OutputWatch watch = Watch(3);
  Write(0);
  Write(1);
  ASSERT_EQ(watch.Look(), 1u);
  // What happens to the file afterwards is not looked at again.
  std::filesystem::remove(Output(0));
  Write(2);
  EXPECT_EQ(watch.Look(), 1u);
  EXPECT_EQ(States(watch), (std::vector<State>{State::kMade, State::kMade}));
}

TEST_F(OutputWatchTest, OutputsFarBeyondARunOfFailuresWaitForTheEnd) {
  const size_t far = OutputWatch::kLookAhead + 1;
  OutputWatch watch = Watch(far + 2);
  Write(far);
  EXPECT_EQ(watch.Look(), 0u);
  Write(far - 1);
  // Within reach now, and the one beyond is found from it.
  EXPECT_EQ(watch.Look(), far);
  EXPECT_EQ(watch.Finish(), 2u);
  EXPECT_EQ(watch.made(), 2u);
}

}  // namespace
}  // namespace zantor

// zantor-cli run as the real program on the private X server, with the
// stand-in encoder: its output, the encoders' priority, the system kept
// awake for the Run's length, and the Run's log.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/run_log.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/background_program.h"
#include "tests/support/proc_stat.h"
#include "tests/support/run_program.h"
#include "tests/support/session_bus.h"

namespace zantor::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::RunProgram;
using ::testing::StartsWith;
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

bool WaitFor(const std::function<bool()>& condition) {
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// zantor-cli run with what a user does not see in its output: the user's
// data folder of the test's own, and the stand-in's lists and job log.
class CliRunSidesTest : public CliRunTest {
 protected:
  // zantor-cli run on `inputs` with `options` before them and `env` added,
  // while `meanwhile` is called once the stand-in has begun its first job.
  testing::ProgramResult Run(const std::vector<std::string>& options,
                             std::vector<std::string> env = {},
                             const std::function<void()>& meanwhile = {}) {
    std::vector<std::string> args = {
        "run", "--interval-ms", "200", "-t", "t.job",
        "-d",  out_dir,         "-p",  "ep"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), inputs.begin(), inputs.end());
    std::filesystem::create_directories(lists);
    env.push_back("XDG_DATA_HOME=" + data_home);
    env.push_back("ZANTOR_STAND_IN_LISTS=" + lists);
    env.push_back("ZANTOR_STAND_IN_LOG=" + job_log);
    env.push_back(testing::SilentSoundDevice(dir.path()));
    testing::ProgramResult result;
    std::thread run([&] {
      result = RunProgram(app_dir + "zantor-cli", args, {}, {}, env);
    });
    if (meanwhile) {
      if (WaitFor([this] {
            return testing::Exists(job_log) &&
                   ReadBytes(job_log).find("start ") != std::string::npos;
          })) {
        meanwhile();
      } else {
        ADD_FAILURE() << "no job began";
      }
    }
    run.join();
    return result;
  }
  // The process id of the first encoder started, from its list's name.
  std::string FirstEncoder() const {
    for (const auto& entry : std::filesystem::directory_iterator(lists)) {
      return entry.path().stem().string();
    }
    return "";
  }
  void WriteSettings(const std::string& more) {
    WriteBytes(app_dir + "zantor.ini",
               "vdmdir=" + vdm_dir + "\r\nendwav=end.wav\r\n" + more);
  }

  const std::string data_home = dir / "data";
  const std::string lists = dir / "lists";
  const std::string job_log = dir / "jobs.log";
};

TEST_F(CliRunSidesTest, TheEncodersRunAtThePriorityAskedFor) {
  struct Case {
    std::string setting;
    std::string option;
    int nice;
  };
  const int own = ::getpriority(PRIO_PROCESS, 0);
  const Case cases[] = {
      {"", "", own},
      {"priority=below\r\n", "", std::max(own, 10)},
      // The option wins, over a setting it cannot take too.
      {"priority=fast\r\n", "idle", 19},
  };
  inputs.resize(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting + c.option);
    std::filesystem::remove_all(lists);
    std::filesystem::remove(job_log);
    WriteSettings(c.setting);
    std::vector<std::string> options;
    if (!c.option.empty()) options = {"--priority", c.option};
    int nice = -100;
    const testing::ProgramResult result =
        Run(options, {"ZANTOR_STAND_IN_JOB_MS=1500"},
            [&] { nice = testing::NiceValue(std::stoi(FirstEncoder())); });
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(nice, c.nice);
  }
}

TEST_F(CliRunSidesTest, APriorityItCannotTakeIsNamedAndNothingStarts) {
  struct Case {
    std::string setting;
    std::vector<std::string> options;
    std::string message;
  };
  const Case cases[] = {
      {"",
       {"--priority", "fast"},
       "zantor-cli: --priority must be normal, below or idle, not \"fast\"\n"},
      {"priority=lowest\r\n",
       {},
       "zantor-cli: The setting priority in zantor.ini must be normal, below "
       "or idle, not \"lowest\"\n"},
  };
  for (const Case& c : cases) {
    WriteSettings(c.setting);
    const testing::ProgramResult result = Run(c.options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.message);
    EXPECT_FALSE(testing::Exists(app_dir + "temp.jobs"));
  }
}

TEST_F(CliRunSidesTest, TheLogSaysWhatBecameOfEveryJobAndWhen) {
  const auto before = std::chrono::system_clock::now();
  const testing::ProgramResult result =
      Run({}, {"ZANTOR_STAND_IN_CRASH=b.mpg", "ZANTOR_STAND_IN_REFUSE=c.mpg"});
  const auto after = std::chrono::system_clock::now();
  EXPECT_EQ(result.status, 3) << result.err;

  const std::string folder = data_home + "/zantor/logs/";
  const std::string log = LastRunLog(folder);
  ASSERT_FALSE(log.empty()) << result.err;
  const std::vector<std::string> lines = testing::Lines(ReadBytes(log));
  ASSERT_EQ(lines.size(), 5u + 3u + 2u) << ReadBytes(log);
  const std::string first = LocalTimeText(before);
  const std::string last = LocalTimeText(after);
  EXPECT_THAT(lines[0], StartsWith("started\t"));
  EXPECT_GE(lines[0].substr(8), first);
  EXPECT_EQ(lines[1], "template\tt.job");
  EXPECT_EQ(lines[2], "output folder\t" + out_dir);
  EXPECT_EQ(lines[3], "encoders\t1");
  EXPECT_EQ(lines[4], "priority\tnormal");
  // Each job's line as zantor-cli prints it, then its times and the
  // command line that started it.
  const std::vector<std::string> printed = testing::Lines(result.out);
  const char* states[] = {"made", "failed", "missing"};
  for (int job = 1; job <= 3; ++job) {
    SCOPED_TRACE(job);
    const std::string& line = lines[4 + job];
    const auto print = std::find_if(
        printed.begin(), printed.end(), [job](const std::string& p) {
          return p.rfind(std::to_string(job) + "\t", 0) == 0;
        });
    ASSERT_NE(print, printed.end()) << result.out;
    EXPECT_THAT(line, StartsWith(*print + "\tbegan "));
    EXPECT_THAT(line, HasSubstr("\t" + std::string(states[job - 1]) + "\t"));
    EXPECT_THAT(line, HasSubstr("\t" + ExpectedCommandLine(job)));
    const size_t began = line.find("\tbegan ") + 7;
    const size_t ended = line.find("\tended ") + 7;
    const std::string began_at = line.substr(began, 19);
    const std::string ended_at = line.substr(ended, 19);
    EXPECT_LE(first, began_at);
    EXPECT_LE(began_at, ended_at);
    EXPECT_LE(ended_at, last);
  }
  EXPECT_EQ(lines[8], "1 of 3 outputs made");
  EXPECT_THAT(lines[9], StartsWith("ended\t"));
  EXPECT_LE(lines[9].substr(6), last);
}

// The system kept awake through a stand-in for logind on a bus of the
// test's own, which zantor-cli takes for the system bus.
TEST_F(CliRunSidesTest, TheSystemIsKeptAwakeForTheRunsLengthWhereAsked) {
  testing::SessionBus bus;
  ASSERT_FALSE(bus.address().empty()) << "no dbus-daemon";
  const std::string calls = dir / "calls";
  testing::BackgroundProgram logind(
      {ZANTOR_LOGIND_SERVICE, bus.address(), calls});
  ASSERT_EQ(logind.line(), "ready");
  inputs.resize(2);
  std::vector<std::string> during;
  testing::ProgramResult result =
      Run({},
          {"DBUS_SYSTEM_BUS_ADDRESS=" + bus.address(),
           "ZANTOR_STAND_IN_JOB_MS=600"},
          [&] { during = testing::Lines(ReadBytes(calls)); });
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_THAT(during, ElementsAre("Inhibit\tsleep:idle\tzantor\tzantor is "
                                  "running a batch of 2 jobs\tblock"));
  // Released when zantor-cli let go of it, which the stand-in sees soon.
  EXPECT_TRUE(
      WaitFor([&] { return testing::Lines(ReadBytes(calls)).size() == 2; }));
  EXPECT_THAT(testing::Lines(ReadBytes(calls)),
              ElementsAre(StartsWith("Inhibit\t"), "released"));

  // keepawake=0: nothing is asked.
  std::filesystem::remove(calls);
  WriteSettings("keepawake=0\r\n");
  result = Run({}, {"DBUS_SYSTEM_BUS_ADDRESS=" + bus.address()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(testing::Exists(calls));
}

TEST_F(CliRunSidesTest, WithoutLogindTheRunGoesOnWithOneNote) {
  const testing::ProgramResult result =
      Run({}, {"DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (dir / "no-bus")});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> errors = testing::Lines(result.err);
  ASSERT_EQ(errors.size(), 1u) << result.err;
  EXPECT_THAT(errors[0], StartsWith("note: Could not keep the system awake"));
  EXPECT_THAT(errors[0], HasSubstr("the Run goes on"));
  EXPECT_EQ(testing::Lines(result.out).back(), "3 of 3 outputs made");
  ExpectOutputsWritten();
}

}  // namespace
}  // namespace zantor::e2e

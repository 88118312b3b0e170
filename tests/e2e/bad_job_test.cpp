// A batch that gets past a bad job, and several encoders at once, with the
// real zantor-cli, launcher and X11 watch and the stand-in encoder on the
// private X server: every job has an encoder start of its own, so an error
// box (one inside the render too, whose output looks whole) and a crash
// each fail their job alone; the status window naming an input is left
// alone; three encoders share nine jobs; Ctrl-C from the terminal reaches
// zantor-cli alone and does what it promises; a template changed during
// the Run changes no job; a successor started with /x first ends after its
// box.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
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

  std::vector<std::string> Args(const std::vector<std::string>& options) {
    std::vector<std::string> args = {
        "run", "--interval-ms", "300", "-t", "t.job",
        "-d",  out_dir,         "-p",  "ep"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), inputs.begin(), inputs.end());
    return args;
  }
  std::vector<std::string> Env(std::vector<std::string> env) {
    env.push_back(testing::SilentSoundDevice(dir.path()));
    env.push_back("ZANTOR_STAND_IN_LOG=" + log);
    return env;
  }
  ProgramResult Run(std::vector<std::string> options,
                    std::vector<std::string> env) {
    return RunProgram(app_dir + "zantor-cli", Args(options), {}, {},
                      Env(std::move(env)));
  }
  // Runs zantor-cli as a terminal runs a job in the foreground: in a
  // process group of its own, to which the terminal's Ctrl-C goes. After
  // each of `interrupts` (times from the start) the group gets SIGINT.
  // `after_last` receives the time from the last interrupt to the end.
  ProgramResult RunInterrupted(std::vector<std::string> options,
                               std::vector<std::string> env,
                               const std::vector<int>& interrupts,
                               std::chrono::milliseconds* after_last) {
    const std::vector<std::string> args = Args(options);
    const std::string program = app_dir + "zantor-cli";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
    for (std::string& entry : Env(std::move(env))) environment.push_back(entry);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string out = dir / "cli.out", err = dir / "cli.err";
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);
      const int out_fd = ::creat(out.c_str(), 0644);
      const int err_fd = ::creat(err.c_str(), 0644);
      ::dup2(out_fd, STDOUT_FILENO);
      ::dup2(err_fd, STDERR_FILENO);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::setpgid(pid, pid);
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    for (int at : interrupts) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(at));
      ::kill(-pid, SIGINT);
      last = std::chrono::steady_clock::now();
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    *after_last = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - last);
    ProgramResult result;
    result.status =
        WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadBytes(out);
    result.err = ReadBytes(err);
    return result;
  }
  // The names of the jobs that began, from the stand-ins' own record.
  std::vector<std::string> Begun() const {
    std::vector<std::string> begun;
    if (!testing::Exists(log)) return begun;
    std::istringstream lines(ReadBytes(log));
    std::string word, job, number;
    int64_t at = 0;
    while (lines >> word >> job >> number >> at) {
      if (word == "start") begun.push_back(job + " " + number);
    }
    std::sort(begun.begin(), begun.end());
    return begun;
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
  // Every job started on its own list, in job order.
  const std::vector<std::string> starts =
      Starts(result.out, "VirtualDubMod.exe");
  ASSERT_EQ(starts.size(), 6u) << result.out;
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(starts[k - 1], ExpectedCommandLine(k));
  EXPECT_THAT(ReadBytes(app_dir + "temp-jobs/job-5.jobs"),
              HasSubstr("// $job \"Job 5\""));
  for (int k : {1, 3, 5, 6}) {
    EXPECT_EQ(ReadBytes(out_dir + "/ep" + std::to_string(k) + ".avi"),
              tools::StandInAvi(ReadBytes(inputs[static_cast<size_t>(k - 1)])))
        << k;
  }
}

// A failure inside the render leaves a valid, short output; the box tells
// that the job failed, and the next job runs.
TEST_F(BadJobTest, AFailureInsideTheRenderFailsItsJobAndTheNextRuns) {
  const ProgramResult result = Run({}, {"ZANTOR_STAND_IN_MID=b.mpg"});
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  EXPECT_THAT(JobStates(result.out),
              ElementsAre("1\tmade", "2\tfailed", "3\tmade"))
      << result.out;
  EXPECT_THAT(result.out, HasSubstr("\tVirtualDubMod Error\n"));
  EXPECT_THAT(Begun(), ElementsAre("Job 1", "Job 2", "Job 3"));
  EXPECT_EQ(ReadBytes(out_dir + "/ep2.avi"),
            tools::StandInAvi(ReadBytes(inputs[1])));
}

// The status window "VirtualDubMod Status - [terror2.mpg]" is a dialog of
// the encoder that holds "error": it is no error box.
TEST_F(BadJobTest, AStatusWindowNamingAnInputIsLeftAlone) {
  AddInput("terror2.mpg");
  const ProgramResult result = Run({}, {"ZANTOR_STAND_IN_JOB_MS=1200"});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(JobStates(result.out),
              ElementsAre("1\tmade", "2\tmade", "3\tmade", "4\tmade"))
      << result.out;
  ExpectOutputsWritten();
}

// The terminal's Ctrl-C goes to zantor-cli's process group: the encoders,
// in groups of their own, never see it. The first starts no further job,
// and the jobs at work are judged as usual; the second ends them at once.
TEST_F(BadJobTest, CtrlCFromTheTerminalDoesWhatItPromises) {
  AddInput("d.mpg");
  struct Case {
    const char* what;
    size_t jobs;
    const char* encoders;
    const char* job_ms;
    std::vector<int> interrupts;
    std::vector<std::string> states;
    std::vector<std::string> begun;
  };
  const Case cases[] = {
      {"one Ctrl-C, two encoders",
       4,
       "2",
       "2000",
       {1000},
       {"1\tmade", "2\tmade", "3\tmissing", "4\tmissing"},
       {"Job 1", "Job 2"}},
      {"one Ctrl-C, one encoder",
       3,
       "1",
       "2000",
       {1000},
       {"1\tmade", "2\tmissing", "3\tmissing"},
       {"Job 1"}},
      {"two Ctrl-Cs, two encoders",
       4,
       "2",
       "20000",
       {1000, 1500},
       {"1\tfailed", "2\tfailed", "3\tmissing", "4\tmissing"},
       {"Job 1", "Job 2"}},
  };
  const std::vector<std::string> all = inputs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(log);
    for (const auto& entry : std::filesystem::directory_iterator(out_dir))
      std::filesystem::remove(entry.path());
    inputs.assign(all.begin(), all.begin() + static_cast<ptrdiff_t>(c.jobs));
    std::chrono::milliseconds after_last{0};
    const ProgramResult result =
        RunInterrupted({"--encoders", c.encoders},
                       {std::string("ZANTOR_STAND_IN_JOB_MS=") + c.job_ms},
                       c.interrupts, &after_last);
    EXPECT_EQ(result.status, 3) << result.out << result.err;
    EXPECT_THAT(JobStates(result.out), ::testing::ElementsAreArray(c.states))
        << result.out;
    EXPECT_THAT(Begun(), ::testing::ElementsAreArray(c.begun));
    EXPECT_THAT(result.err, HasSubstr("stopping: no further job starts"));
    if (c.interrupts.size() == 2) {
      EXPECT_THAT(result.out, HasSubstr("\tstopped\n"));
      // Not the 20 s of the jobs at work, whatever the windows left.
      EXPECT_LT(after_last, std::chrono::milliseconds(2000));
    }
  }
}

// The template is read once, when the Run starts: every list an encoder
// reads is its job as "temp.jobs" holds it.
TEST_F(BadJobTest, ATemplateRewrittenDuringTheRunChangesNoJob) {
  AddInput("d.mpg");
  const std::string lists = dir / "lists";
  std::filesystem::create_directories(lists);
  std::thread rewrite([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    WriteBytes(app_dir + "job/t.job", "VirtualDub.Open(\"%openfile2%\");\r\n");
  });
  const ProgramResult result =
      Run({"--encoders", "2"},
          {"ZANTOR_STAND_IN_JOB_MS=1000", "ZANTOR_STAND_IN_LISTS=" + lists});
  rewrite.join();
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  ExpectOutputsWritten();
  const std::string whole = ReadBytes(app_dir + "temp.jobs");
  std::vector<std::string> jobs;
  for (const auto& entry : std::filesystem::directory_iterator(lists)) {
    const std::string list = ReadBytes(entry.path().string());
    // "// $numjobs N", the job as the whole list holds it, "// $done".
    const size_t body = list.find("\r\n") + 2;
    const size_t done = list.rfind("// $done\r\n");
    ASSERT_NE(done, std::string::npos) << list;
    const std::string job = list.substr(body, done - body);
    EXPECT_NE(whole.find("\r\n" + job + "// $"), std::string::npos) << list;
    jobs.push_back(job.substr(0, job.find("\r\n")));
  }
  std::sort(jobs.begin(), jobs.end());
  EXPECT_THAT(jobs, ElementsAre("// $job \"Job 1\"", "// $job \"Job 2\"",
                                "// $job \"Job 3\"", "// $job \"Job 4\""));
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
  ASSERT_EQ(starts.size(), 3u) << result.out;
  EXPECT_EQ(starts[1], successor_dir + "\\VirtualDub64.exe /x /s\"" +
                           WinePath(app_dir) + "temp-jobs\\job-2.jobs\"");
}

}  // namespace
}  // namespace zantor::e2e

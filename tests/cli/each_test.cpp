// zantor-cli make-jobs --each and check, run as the real program: the
// folder of one list a job and its commands, a scheduler (GNU parallel)
// running them with the stand-in encoder, and check over the outcome.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "core/encoder_command.h"
#include "tests/support/encoder_template.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tools/avi_writer.h"

// The lists' paths, the shell lines of "commands" and GNU parallel are
// those of a POSIX system; the Windows leg does not run these.
#ifndef _WIN32

namespace zantor {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::FolderNames;
using ::testing::HasSubstr;
using testing::Lines;
using testing::ProgramResult;
using testing::ReadBytes;
using testing::RunProgram;
using testing::WriteBytes;

// A program folder holding a copy of zantor-cli, its settings and the
// encoder-format template, an encoder folder with a blank in its path and
// the batch folder to write.
class EachCliTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    fs::create_directories(app_dir + "job");
    fs::create_directories(vdm_dir);
    fs::create_directories(dir / "out");
    fs::copy_file(ZANTOR_CLI, app_dir + "zantor-cli");
    WriteSettings("");
    WriteBytes(app_dir + "job/t.job", testing::kEncoderTemplate);
  }

  void WriteSettings(const std::string& more) {
    WriteBytes(app_dir + "zantor.ini", "vdmdir=" + vdm_dir + "\r\n" + more);
  }

  ProgramResult Cli(std::vector<std::string> args,
                    std::vector<std::string> env = {}) {
    env.push_back("DISPLAY=");
    return RunProgram(app_dir + "zantor-cli", args, {}, {}, env);
  }

  // The inputs a.mpg, b.mpg, ... (as many as `count`) in the test folder.
  std::vector<std::string> Inputs(int count) {
    std::vector<std::string> inputs;
    for (int k = 0; k < count; ++k) {
      const std::string input = dir / (std::string(1, 'a' + k) + ".mpg");
      WriteBytes(input, "input " + std::to_string(k));
      inputs.push_back(input);
    }
    return inputs;
  }

  ProgramResult MakeJobs(std::vector<std::string> options,
                         const std::vector<std::string>& inputs) {
    options.insert(options.begin(),
                   {"make-jobs", "-t", "t.job", "-d", dir / "out"});
    options.push_back("--");
    options.insert(options.end(), inputs.begin(), inputs.end());
    return Cli(options);
  }

  const std::string app_dir = dir / "app/";
  const std::string vdm_dir = dir / "vdm dir";
  // A blank and a quote, which the shell lines must quote.
  const std::string batch = dir / "the batch's lists";
};

// The jobs of a whole list that the template above fills: each from its
// "// $job" line to the empty line after its "// $endjob".
std::vector<std::string> JobsOf(const std::string& list) {
  std::vector<std::string> jobs;
  const std::string mark = "// $job \"";
  for (size_t at = list.find(mark); at != std::string::npos;) {
    const size_t next = list.find(mark, at + 1);
    const size_t end =
        next == std::string::npos ? list.rfind("// $done") : next;
    jobs.push_back(list.substr(at, end - at));
    at = next;
  }
  return jobs;
}

TEST_F(EachCliTest, WritesTheOneJobListsARunWritesAndTheCommandsThatStartIt) {
  struct Case {
    const char* names;
    const char* encoder;  // the setting; empty for VirtualDubMod.exe
    const char* host;
    const char* start;
  };
  const Case cases[] = {
      {"numbered", "", "windows", "8"},
      {"input", "", "wine", "1"},
      {"numbered", "VirtualDub64.exe", "wine", "99"},
      {"input", "VirtualDub64.exe", "windows", "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.names) + " " + c.encoder + " " + c.host);
    const std::string program =
        *c.encoder ? c.encoder : std::string(kDefaultEncoderProgram);
    WriteSettings(*c.encoder ? "encoder=" + program + "\r\n" : "");
    const std::vector<std::string> inputs = Inputs(3);
    ProgramResult whole = MakeJobs(
        {"--names", c.names, "-s", c.start, "-o", dir / "whole.jobs"}, inputs);
    ASSERT_EQ(whole.status, 0) << whole.err;
    ProgramResult each = MakeJobs(
        {"--names", c.names, "-s", c.start, "--each", batch, "--host", c.host},
        inputs);
    ASSERT_EQ(each.status, 0) << each.err;

    const std::vector<std::string> jobs = JobsOf(ReadBytes(dir / "whole.jobs"));
    ASSERT_EQ(jobs.size(), 3u);
    const int first = std::stoi(c.start);
    // The numbers padded to the width of the widest: 99, 100, 101.
    const size_t width = std::to_string(first + 2).size();
    std::vector<std::string> names;
    std::vector<std::string> expected_commands;
    const EncoderHost host = std::string(c.host) == "windows"
                                 ? EncoderHost::kWindows
                                 : EncoderHost::kWine;
    for (int k = 0; k < 3; ++k) {
      std::string number = std::to_string(first + k);
      number.insert(0, width - number.size(), '0');
      const std::string name = "job-" + number + ".jobs";
      names.push_back(name);
      EXPECT_EQ(ReadBytes(batch + "/" + name),
                "// $numjobs " + std::to_string(first + k) + "\r\n" + jobs[k] +
                    "// $done\r\n");
      expected_commands.push_back(
          PartCommandLine(vdm_dir, batch + "/" + name, host, program));
    }
    names.push_back("commands");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(FolderNames(batch), names);

    const std::string commands = ReadBytes(batch + "/commands");
    if (host == EncoderHost::kWindows) {
      EXPECT_THAT(Lines(commands, "\r\n"), ElementsAreArray(expected_commands));
      continue;
    }
    // Under Wine a POSIX shell runs each line: it must hand wine the
    // arguments that the Run's launcher hands it for PartCommandLine.
    const std::vector<std::string> lines = Lines(commands);
    ASSERT_EQ(lines.size(), 3u);
    for (size_t k = 0; k < lines.size(); ++k) {
      ProgramResult shell = RunProgram(
          "/bin/sh", {"-c", "wine() { printf '%s\\n' \"$@\"; }; " + lines[k]});
      ASSERT_EQ(shell.status, 0) << shell.err;
      std::vector<std::string> args = SplitCommandLine(expected_commands[k]);
      args[0] = PosixProgramPath(args[0]);
      EXPECT_EQ(Lines(shell.out), args) << lines[k];
    }
  }
}

// The values are written for the encoder on the host --host names: as
// given for Windows, in the code page Wine derives from the locale (1252
// for C.UTF-8) under Wine.
TEST_F(EachCliTest, TheListsAreWrittenForTheHostTheyAreFor) {
  const std::string input = dir / "caf\xc3\xa9.mpg";
  WriteBytes(input, "input");
  struct Case {
    const char* host;
    const char* name;
  };
  const Case cases[] = {{"windows", "caf\xc3\xa9"}, {"wine", "caf\xe9"}};
  for (const Case& c : cases) {
    ProgramResult each =
        RunProgram(app_dir + "zantor-cli",
                   {"make-jobs", "-t", "t.job", "-d", "E:\\out", "--names",
                    "input", "--each", batch, "--host", c.host, input},
                   {}, {}, {"LC_ALL=C.UTF-8", "LANG="});
    ASSERT_EQ(each.status, 0) << each.err;
    EXPECT_THAT(ReadBytes(batch + "/job-1.jobs"),
                HasSubstr("VirtualDub.SaveAVI(\"E:\\\\out\\\\" +
                          std::string(c.name) + ".mpg\");"))
        << c.host;
  }
}

TEST_F(EachCliTest, ARerunReplacesTheListsAndAForeignFileIsRefused) {
  ASSERT_EQ(MakeJobs({"--each", batch}, Inputs(12)).status, 0);
  ASSERT_TRUE(fs::exists(batch + "/job-12.jobs"));
  ProgramResult again = MakeJobs({"--each", batch}, Inputs(2));
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_THAT(FolderNames(batch),
              ElementsAre("commands", "job-1.jobs", "job-2.jobs"));
  EXPECT_EQ(Lines(ReadBytes(batch + "/commands")).size(), 2u);

  // A folder named relative to the working folder: the commands name its
  // lists by their full paths.
  ProgramResult relative = RunProgram(
      app_dir + "zantor-cli",
      {"make-jobs", "-t", "t.job", "-d", dir / "out", "--each", "rel", "--host",
       "windows", "--vdmdir", "C:\\vdm", dir / "a.mpg"},
      {}, dir.path());
  ASSERT_EQ(relative.status, 0) << relative.err;
  EXPECT_EQ(ReadBytes(dir / "rel/commands"),
            PartCommandLine("C:\\vdm", dir / "rel/job-1.jobs",
                            EncoderHost::kWindows) +
                "\r\n");

  WriteBytes(batch + "/notes.txt", "mine");
  ProgramResult refused = MakeJobs({"--each", batch}, Inputs(1));
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.err, HasSubstr(batch + "/\""));
  EXPECT_THAT(refused.err, HasSubstr("notes.txt"));
  EXPECT_THAT(FolderNames(batch),
              ElementsAre("commands", "job-1.jobs", "job-2.jobs", "notes.txt"));

  ProgramResult neither = MakeJobs({}, Inputs(1));
  EXPECT_EQ(neither.status, 2);
  EXPECT_THAT(neither.err, HasSubstr("--each"));
  EXPECT_EQ(
      MakeJobs({"-o", dir / "l.jobs", "--vdmdir", "/v"}, Inputs(1)).status, 2);
  EXPECT_FALSE(fs::exists(dir / "l.jobs"));
}

TEST_F(EachCliTest, SkipCompleteLeavesOutTheJobsWhoseOutputsAreThere) {
  WriteBytes(dir / "out/2.avi", tools::StandInAvi("done before"));
  ProgramResult each =
      MakeJobs({"--each", batch, "--skip-complete"}, Inputs(3));
  ASSERT_EQ(each.status, 0) << each.err;
  EXPECT_THAT(FolderNames(batch),
              ElementsAre("commands", "job-1.jobs", "job-3.jobs"));

  // Every output there: no list of the earlier batch may run again.
  WriteBytes(dir / "out/1.avi", tools::StandInAvi("done before"));
  WriteBytes(dir / "out/3.avi", tools::StandInAvi("done before"));
  ProgramResult none =
      MakeJobs({"--each", batch, "--skip-complete"}, Inputs(3));
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_THAT(FolderNames(batch), ElementsAre("commands"));
  EXPECT_EQ(ReadBytes(batch + "/commands"), "");
}

// GNU parallel runs the commands, two at once, with the stand-in encoder
// as the encoder under Wine: "wine" on PATH runs the native stand-in
// itself.
TEST_F(EachCliTest, ParallelRunsTheCommandsAndCheckTellsEveryOutcome) {
  ASSERT_EQ(RunProgram("/bin/sh", {"-c", "command -v parallel"}).status, 0)
      << "GNU parallel is missing: scripts/install-deps installs it";
  fs::copy_file(ZANTOR_STAND_IN_ENCODER, vdm_dir + "/VirtualDubMod.exe");
  fs::create_directories(dir / "bin");
  WriteBytes(dir / "bin/wine", "#!/bin/sh\nexec \"$@\"\n");
  fs::permissions(dir / "bin/wine", fs::perms::owner_all);
  ProgramResult each = MakeJobs({"--each", batch, "--host", "wine"}, Inputs(4));
  ASSERT_EQ(each.status, 0) << each.err;

  const std::string path = "PATH=" + dir / "bin" + ":" + getenv("PATH");
  ProgramResult parallel = RunProgram(
      "/bin/sh", {"-c", "parallel -j2 --joblog \"$JOBLOG\" < \"$COMMANDS\""},
      {}, dir.path(),
      {path, "JOBLOG=" + dir / "jobs.log", "COMMANDS=" + batch + "/commands",
       "DISPLAY=", "ZANTOR_STAND_IN_JOB_MS=700",
       "ZANTOR_STAND_IN_LOG=" + dir / "stand-in.log"});
  ASSERT_EQ(parallel.status, 0) << parallel.err;
  // Two at once: at some point in the log, two jobs had started and not
  // yet ended. (Any pair counts: on a busy machine the first job may end
  // before parallel has started the second.)
  int at_work = 0, most_at_work = 0;
  for (const std::string& line : Lines(ReadBytes(dir / "stand-in.log"))) {
    at_work += line.starts_with("start ") ? 1 : -1;
    most_at_work = std::max(most_at_work, at_work);
  }
  EXPECT_EQ(most_at_work, 2);

  ProgramResult check = Cli({"check", batch});
  EXPECT_EQ(check.status, 0) << check.err;
  std::vector<std::string> expected;
  for (int k = 1; k <= 4; ++k) {
    expected.push_back(std::to_string(k) + "\tmade\t" + dir / "out" + "\\" +
                       std::to_string(k) + ".avi\t" +
                       std::to_string(fs::file_size(
                           dir / ("out/" + std::to_string(k) + ".avi"))));
  }
  expected.push_back("4 of 4 outputs made");
  EXPECT_THAT(Lines(check.out), ElementsAreArray(expected));

  // An output cut short: that job is incomplete, and so is the batch.
  const std::string third = dir / "out/3.avi";
  fs::resize_file(third, fs::file_size(third) / 2);
  ProgramResult cut = Cli({"check", batch});
  EXPECT_EQ(cut.status, 3);
  const std::vector<std::string> lines = Lines(cut.out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "3\tincomplete\t" + dir / "out" + "\\3.avi\t" +
                          std::to_string(fs::file_size(third)));
  EXPECT_EQ(lines[4], "3 of 4 outputs made");
}

// The encoder's own queue file: a job done, one waiting, one that failed
// with the encoder's message, and one done whose output is missing.
TEST_F(EachCliTest, CheckReadsTheStatesOfTheEncodersQueueFile) {
  const std::string out = dir / "out";
  WriteBytes(out + "/done.avi", tools::StandInAvi("x"));
  WriteBytes(out + "/waiting.avi", tools::StandInAvi("an older run's"));
  auto job = [&out](int number, int state, const std::string& name,
                    const std::string& error) {
    return "// $job \"Job " + std::to_string(number) +
           "\"\r\n// $input \"x\"\r\n// $output \"x\"\r\n// $state " +
           std::to_string(state) + "\r\n" + error +
           "// $start_time 0 0\r\n// $end_time 0 0\r\n// $script\r\n\r\n"
           "VirtualDub.Open(\"Z:\\\\in.mpg\",0,0);\r\n"
           "VirtualDub.SaveAVI(\"Z:" +
           out + "/" + name +
           "\");\r\nVirtualDub.Close();\r\n\r\n"
           "// $endjob\r\n//\r\n";
  };
  WriteBytes(dir / "queue.jobs",
             "// VirtualDub job list (Sylia script format)\r\n"
             "// $numjobs 4\r\n//\r\n\r\n" +
                 job(1, 2, "done.avi", "") + job(2, 0, "waiting.avi", "") +
                 job(3, 5, "failed.avi",
                     "// $error \"Cannot open \\\"Z:\\\\in.mpg\\\".\"\r\n") +
                 job(4, 2, "gone.avi", "") + "// $done\r\n");
  ProgramResult check = Cli({"check", "--host", "wine", dir / "queue.jobs"});
  EXPECT_EQ(check.status, 3) << check.err;
  const std::string avi_size = std::to_string(tools::StandInAvi("x").size());
  const std::string older =
      std::to_string(tools::StandInAvi("an older run's").size());
  EXPECT_THAT(Lines(check.out),
              ElementsAre("1\tmade\tZ:" + out + "/done.avi\t" + avi_size,
                          "2\twaiting\tZ:" + out + "/waiting.avi\t" + older,
                          "3\tfailed\tZ:" + out +
                              "/failed.avi\t-\tCannot open "
                              "\"Z:\\in.mpg\".",
                          "4\tmissing\tZ:" + out + "/gone.avi\t-",
                          "1 of 4 outputs made"));

  // A list of which no job saves anything tells nothing: said so.
  WriteBytes(dir / "empty.jobs", "// $numjobs 1\r\nVirtualDub.Close();\r\n");
  ProgramResult empty = Cli({"check", dir / "empty.jobs"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "0 of 0 outputs made\n");
  EXPECT_THAT(empty.err, HasSubstr(dir / "empty.jobs"));

  ProgramResult no_list = Cli({"check", dir / "none.jobs"});
  EXPECT_EQ(no_list.status, 1);
  EXPECT_THAT(no_list.err, HasSubstr(dir / "none.jobs"));
  EXPECT_EQ(no_list.out, "");
}

// Names with escapes and UTF-8 file calls, read as the encoder reads them.
TEST_F(EachCliTest, CheckReadsTheNamesAsTheEncoderDoes) {
  const std::string out = dir / "out";
  WriteBytes(out + "/caf\xc3\xa9.avi", tools::StandInAvi("x"));
  WriteBytes(out + "/tab\there \"q\".avi", tools::StandInAvi("x"));
  const std::string size = std::to_string(tools::StandInAvi("x").size());
  // Code page 1252: "caf\xe9" in the old calls is café; the successors'
  // Open(name, "", 0) marks a job whose Save call is read as UTF-8.
  WriteSettings("codepage=1252\r\n");
  WriteBytes(dir / "names.jobs",
             "// $job \"Job 1\"\r\nVirtualDub.Open(\"a\",0,0);\r\n"
             "VirtualDub.SaveAVI(\"" +
                 out +
                 "/caf\xe9.avi\");\r\n// $endjob\r\n"
                 "// $job \"Job 2\"\r\nVirtualDub.Open(\"a\",\"\",0);\r\n"
                 "VirtualDub.SaveAVI(\"" +
                 out +
                 "\\\\caf\xc3\xa9.avi\");\r\n"
                 "// $endjob\r\n"
                 "// $job \"Job 3\"\r\nVirtualDub.Open(\"a\",0,0);\r\n"
                 "VirtualDub.SaveAVI(\"" +
                 out +
                 "/tab\\there \\\"q\\\".\\x61vi\");"
                 "\r\n// $endjob\r\n");
  ProgramResult check = Cli({"check", "--host", "wine", dir / "names.jobs"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_THAT(Lines(check.out),
              ElementsAre("1\tmade\t" + out + "/caf\xc3\xa9.avi\t" + size,
                          "2\tmade\t" + out + "\\caf\xc3\xa9.avi\t" + size,
                          "3\tmade\t" + out + "/tab\there \"q\".avi\t" + size,
                          "3 of 3 outputs made"));
}

// A list made with --code-page or --script-text is read with the same.
TEST_F(EachCliTest, CheckTakesTheFormTheListWasMadeWith) {
  const std::string out = dir / "out";
  WriteBytes(out + "/caf\xc3\xa9.avi", tools::StandInAvi("x"));
  WriteSettings("codepage=932\r\n");
  const std::string ansi =
      "VirtualDub.Open(\"a\",0,0);\r\nVirtualDub.SaveAVI(\"" + out +
      "/caf\xe9.avi\");\r\n";
  const std::string utf8 =
      "VirtualDub.Open(\"a\",0,0);\r\nVirtualDub.SaveAVI(\"" + out +
      "/caf\xc3\xa9.avi\");\r\n";
  const struct {
    const char* what;
    std::string list;
    std::vector<std::string> options;
    bool made;
  } cases[] = {
      {"code page 1252 read in the settings' 932", ansi, {}, false},
      {"code page 1252 read as made", ansi, {"--code-page", "1252"}, true},
      {"UTF-8 read in the code page", utf8, {"--code-page", "1252"}, false},
      {"UTF-8 read as made", utf8, {"--script-text", "utf8"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir / "l.jobs", c.list);
    std::vector<std::string> args = {"check", "--host", "wine"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(dir / "l.jobs");
    ProgramResult check = Cli(args);
    EXPECT_EQ(check.status, c.made ? 0 : 3) << check.out << check.err;
    EXPECT_EQ(Lines(check.out).back(),
              c.made ? "1 of 1 outputs made" : "0 of 1 outputs made");
  }
}

}  // namespace
}  // namespace zantor

#endif  // _WIN32

// zantor-cli.exe run end to end on the Win32 API: the real launcher starts
// the Windows stand-in encoder, the real window walk watches for its
// window, and the encoder writes the outputs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/encoder_template.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/windows/windows_support.h"
#include "tools/avi_writer.h"

namespace zantor {
namespace {

namespace fs = std::filesystem;
using ::testing::Each;
using testing::Lines;
using testing::ReadBytes;
using testing::Win;
using testing::WriteBytes;

struct Layout {
  const char* what;
  std::string program_folder;  // relative to the test's folder
  std::string encoder_folder;
  std::string input_folder;
  std::vector<std::string> input_names;
  bool sequence;
  std::vector<std::string> output_names;
  /// How the command line quotes: the program, the job list.
  bool quoted;
};

class CliRunTest : public testing::TempDirTest {
 protected:
  // Lays out the program folder (zantor-cli.exe, its settings, the job
  // folder with an encoder-format template), the encoder folder and the
  // inputs, then runs zantor-cli.exe run with a short tick.
  testing::ProgramResult Run(const Layout& layout,
                             std::vector<std::string> env = {},
                             const std::vector<std::string>& options = {},
                             const std::string& settings = {}) {
    app_dir = folder + layout.program_folder + "\\";
    vdm_dir = folder + layout.encoder_folder;
    out_dir = folder + "out";
    for (const std::string& made : {app_dir, app_dir + "job", vdm_dir, out_dir,
                                    folder + layout.input_folder}) {
      testing::MakeFolder(made);
    }
    testing::CopyByAnsiNames(testing::BuildTreePath(ZANTOR_CLI),
                             app_dir + "zantor-cli.exe");
    testing::CopyByAnsiNames(testing::BuildTreePath(ZANTOR_STAND_IN_ENCODER),
                             vdm_dir + "\\VirtualDubMod.exe");
    WriteBytes(app_dir + "zantor.ini",
               "vdmdir=" + vdm_dir + "\r\nendwav=end.wav\r\n" + settings);
    WriteBytes(app_dir + "job\\t.job", testing::kEncoderTemplate);

    std::vector<std::string> args = {
        "run", "--interval-ms", "400", "-t", "t.job",
        "-d",  out_dir,         "-p",  "ep"};
    if (!layout.sequence) args.insert(args.end(), {"--names", "input"});
    args.insert(args.end(), options.begin(), options.end());
    inputs.clear();
    for (const std::string& name : layout.input_names) {
      inputs.push_back(folder + layout.input_folder + "\\" + name);
      WriteBytes(inputs.back(), "content of " + name);
      args.push_back(inputs.back());
    }
    // The encoder opens its window only after the first tick, so that its
    // process alone says at first that it works.
    // The caller's settings over these.
    env.insert(env.begin(),
               {"ZANTOR_STAND_IN_OPEN_MS=600", "ZANTOR_STAND_IN_JOB_MS=400",
                "ZANTOR_STAND_IN_LOG=" + log});
    args.insert(args.end(), extra_args_.begin(), extra_args_.end());
    if (console_) return RunOnThisConsole(args, env);
    return testing::RunProgram(app_dir + "zantor-cli.exe", args, {}, {}, env);
  }

  // zantor-cli.exe on this program's console, as a user starts it, the
  // console's Ctrl-C given `interrupts` (milliseconds from the start); its
  // standard output and error go to files.
  testing::ProgramResult RunOnThisConsole(const std::vector<std::string>& args,
                                          const std::vector<std::string>& env) {
    std::string line = "\"" + app_dir + "zantor-cli.exe\"";
    for (const std::string& arg : args) line += " \"" + arg + "\"";
    for (const std::string& setting : env) {
      const size_t equals = setting.find('=');
      SetEnvironmentVariableA(setting.substr(0, equals).c_str(),
                              setting.substr(equals + 1).c_str());
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const std::string out_file = folder + "out.txt",
                      err_file = folder + "err.txt";
    HANDLE out = CreateFileA(out_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                             &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileA(err_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                             &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &process);
    CloseHandle(out);
    CloseHandle(err);
    testing::ProgramResult result;
    if (!started) {
      ADD_FAILURE() << "cannot start " << line;
      return result;
    }
    const DWORD begun = GetTickCount();
    for (int at : interrupts_) {
      const DWORD now = GetTickCount() - begun;
      if (static_cast<DWORD>(at) > now) Sleep(static_cast<DWORD>(at) - now);
      if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
        ADD_FAILURE() << "the console took no Ctrl-C: error " << GetLastError();
    }
    const DWORD last = GetTickCount();
    WaitForSingleObject(process.hProcess, 120000);
    after_last_ms_ = GetTickCount() - last;
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    result.status = static_cast<int>(status);
    result.out = ReadBytes(out_file);
    result.err = ReadBytes(err_file);
    return result;
  }

  bool console_ = false;
  std::vector<int> interrupts_;
  std::vector<std::string> extra_args_;
  DWORD after_last_ms_ = 0;

  const std::string folder = Win(dir.path());
  const std::string log = folder + "encoder.log";
  std::string app_dir, vdm_dir, out_dir;
  std::vector<std::string> inputs;
};

TEST_F(CliRunTest, RunStartsTheEncoderWithItsCommandLineAndWaitsForIt) {
  if (folder.find(' ') != std::string::npos)
    GTEST_SKIP() << "the temporary folder has a blank";
  const Layout layouts[] = {
      {"the example's shape: no blank, nothing quoted",
       "tools",
       "vdm",
       "cap",
       {"a.mpg", "b.mpg", "c.mpg"},
       true,
       {"ep1.avi", "ep2.avi", "ep3.avi"},
       false},
      {"blanks in the program and the encoder folder",
       "program folder",
       "encoder folder",
       "my captures",
       {"a.mpg", "b c.mpg"},
       false,
       {"epa.mpg", "epb c.mpg"},
       true},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    testing::ProgramResult result = Run(layout);
    ASSERT_EQ(result.status, 0) << result.err;

    // Every job has an encoder start of its own, on a list of that job
    // alone.
    const auto command_line = [&](size_t job) {
      const std::string list =
          app_dir + "temp-jobs\\job-" + std::to_string(job) + ".jobs";
      return layout.quoted ? "\"" + vdm_dir + "\\VirtualDubMod.exe\" /x /s\"" +
                                 list + "\""
                           : vdm_dir + "\\VirtualDubMod.exe /x /s" + list;
    };
    std::vector<std::string> lines = Lines(result.out, "\n");
    ASSERT_GE(lines.size(), 3u) << result.out;
    EXPECT_EQ(lines.front(), command_line(1));
    // "wait." at every tick and "complete." at the end, each later start's
    // command line, each job's line as soon as the job is settled, and last
    // the count of outputs made.
    EXPECT_EQ(lines.back(), std::to_string(inputs.size()) + " of " +
                                std::to_string(inputs.size()) +
                                " outputs made");
    std::vector<std::string> ticks, starts = {lines.front()};
    size_t job_lines = 0;
    for (size_t k = 1; k + 1 < lines.size(); ++k) {
      if (lines[k].find('\t') != std::string::npos) {
        ++job_lines;
      } else if (lines[k].find("VirtualDubMod.exe") != std::string::npos) {
        starts.push_back(lines[k]);
      } else {
        ticks.push_back(lines[k]);
      }
    }
    EXPECT_EQ(job_lines, inputs.size()) << result.out;
    ASSERT_FALSE(ticks.empty()) << result.out;
    EXPECT_EQ(ticks.back(), "complete.");
    ticks.pop_back();
    EXPECT_THAT(ticks, Each("wait."));

    // Each encoder's command line, then its job's start, its "done" and its
    // end.
    std::vector<std::string> logged = Lines(ReadBytes(log));
    ASSERT_EQ(logged.size(), 4 * inputs.size()) << ReadBytes(log);
    for (size_t k = 0; k < inputs.size(); ++k) {
      EXPECT_EQ(starts.at(k), command_line(k + 1)) << result.out;
      EXPECT_EQ(logged[4 * k], command_line(k + 1))
          << "the encoder got another command line";
    }
    for (size_t k = 0; k < inputs.size(); ++k) {
      const std::string output = out_dir + "\\" + layout.output_names[k];
      EXPECT_EQ(ReadBytes(output), tools::StandInAvi(ReadBytes(inputs[k])))
          << output;
    }
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
}

// The encoders start at the priority asked for: --priority, which wins
// over the setting.
TEST_F(CliRunTest, TheEncoderRunsAtThePriorityAskedFor) {
  struct Case {
    std::string setting;
    std::vector<std::string> options;
    const char* priority_class;
  };
  const Case cases[] = {
      {"", {}, "normal"},
      {"priority=below\r\n", {}, "below normal"},
      {"priority=below\r\n", {"--priority", "idle"}, "idle"},
  };
  const Layout layout = {"one job", "app", "vdm",       "cap",
                         {"a.mpg"}, true,  {"ep1.avi"}, false};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priority_class);
    const std::string written = folder + "priority.txt";
    testing::ProgramResult result = Run(
        layout, {"ZANTOR_STAND_IN_PRIORITY=" + written}, c.options, c.setting);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadBytes(written), c.priority_class);
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
}

// The encoder's error box fails its job alone, with the box's own text as
// the reason, whatever the job left behind: nothing where the input could
// not be opened, a complete but short file where the render broke off.
// zantor presses the box's OK button, and the next job has its own encoder
// start, under its own number.
TEST_F(CliRunTest, AnErrorBoxFailsItsJobWithItsTextAndTheBatchGoesOn) {
  const Layout layout = {"a box at the second job",
                         "tools",
                         "vdm",
                         "cap",
                         {"a.mpg", "b.mpg", "c.mpg"},
                         true,
                         {"ep1.avi", "ep2.avi", "ep3.avi"},
                         false};
  const struct {
    const char* what;
    std::string env;
    bool output_left;
  } cases[] = {
      {"the input cannot be opened", "ZANTOR_STAND_IN_BOX=b.mpg", false},
      {"the render breaks off", "ZANTOR_STAND_IN_MID=b.mpg", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ProgramResult result = Run(layout, {c.env});
    EXPECT_EQ(result.status, 3) << result.out << result.err;
    const std::vector<std::string> lines = Lines(result.out, "\n");
    std::vector<std::string> jobs;
    for (const std::string& line : lines) {
      if (line.find('\t') != std::string::npos) jobs.push_back(line);
    }
    ASSERT_EQ(jobs.size(), 3u) << result.out;
    const std::string output = out_dir + "\\ep2.avi";
    EXPECT_EQ(jobs[0].substr(0, 7), "1\tmade\t");
    EXPECT_EQ(jobs[1],
              "2\tfailed\t" + output + "\t" +
                  (c.output_left ? std::to_string(ReadBytes(output).size())
                                 : std::string("-")) +
                  "\t" +
                  (c.output_left ? "Cannot write the frames of \"" + output +
                                       "\": the stand-in breaks off."
                                 : "Cannot open the file \"" + inputs[1] +
                                       "\": the stand-in refuses it."));
    EXPECT_EQ(jobs[2].substr(0, 7), "3\tmade\t");
    EXPECT_EQ(lines.back(), "2 of 3 outputs made");
    // The last job from a list of its own.
    EXPECT_THAT(result.out,
                ::testing::HasSubstr(vdm_dir + "\\VirtualDubMod.exe /x /s" +
                                     app_dir + "temp-jobs\\job-3.jobs\n"));
    EXPECT_EQ(testing::Exists(output), c.output_left);
    if (c.output_left) {
      // What the render left is a whole AVI: only the box tells.
      EXPECT_EQ(ReadBytes(output), tools::StandInAvi(ReadBytes(inputs[1])));
    }
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
}

// This program takes the console's Ctrl-C as handled: only zantor-cli acts
// on it.
BOOL WINAPI IgnoreInterrupt(DWORD event) { return event == CTRL_C_EVENT; }

// The console's Ctrl-C reaches zantor-cli alone: the encoders, in a process
// group of their own, never see it. The first starts no further job and the
// jobs at work are judged as usual; the second ends them at once.
TEST_F(CliRunTest, TheConsolesCtrlCStopsTheRunAsPromised) {
  // A console of its own, as a user's window has, which zantor-cli shares.
  FreeConsole();
  ASSERT_TRUE(AllocConsole()) << "no console: error " << GetLastError();
  SetConsoleCtrlHandler(IgnoreInterrupt, TRUE);
  const Layout layout = {"four jobs",
                         "tools",
                         "vdm",
                         "cap",
                         {"a.mpg", "b.mpg", "c.mpg", "d.mpg"},
                         true,
                         {"ep1.avi", "ep2.avi", "ep3.avi", "ep4.avi"},
                         false};
  const struct {
    const char* what;
    const char* job_ms;
    std::vector<int> interrupts;
    std::vector<std::string> states;
  } cases[] = {
      {"one Ctrl-C", "3000", {1500}, {"made", "made", "missing", "missing"}},
      {"two Ctrl-Cs",
       "30000",
       {1500, 2000},
       {"failed", "failed", "missing", "missing"}},
  };
  console_ = true;
  extra_args_ = {"--encoders", "2"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    interrupts_ = c.interrupts;
    const testing::ProgramResult result =
        Run(layout, {std::string("ZANTOR_STAND_IN_JOB_MS=") + c.job_ms,
                     "ZANTOR_STAND_IN_OPEN_MS=0"});
    EXPECT_EQ(result.status, 3) << result.out << result.err;
    std::vector<std::string> states;
    for (const std::string& line : Lines(result.out, "\r\n")) {
      const size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      states.push_back(
          line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
    }
    EXPECT_EQ(states, c.states) << result.out << result.err;
    EXPECT_THAT(result.err,
                ::testing::HasSubstr("stopping: no further job starts"));
    // Two encoders started, no third.
    EXPECT_THAT(result.out, ::testing::Not(::testing::HasSubstr("job-3.jobs")));
    if (c.interrupts.size() == 2) {
      EXPECT_THAT(result.out, ::testing::HasSubstr("\tstopped\r\n"));
      EXPECT_LT(after_last_ms_, 5000u) << "not the 30 s of the jobs at work";
    }
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  SetConsoleCtrlHandler(IgnoreInterrupt, FALSE);
}

// In code page 932: the program folder, the inputs and their names hold 表,
// whose second byte is 0x5C; the job list names the outputs after whole
// characters, and the encoder opens and writes those very files.
TEST_F(CliRunTest, DoubleBytePathsReachTheEncoder) {
  if (GetACP() != 932) GTEST_SKIP() << "needs code page 932";
  const std::string hyo = "\x95\x5C";
  const Layout layout = {"code page 932",
                         hyo,
                         hyo + " vdm",
                         hyo,
                         {hyo + ".mpg", "x" + hyo},
                         false,
                         {"ep" + hyo + ".mpg", "epx" + hyo},
                         true};
  testing::ProgramResult result = Run(layout);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Lines(result.out, "\n").back(), "2 of 2 outputs made");
  for (size_t k = 0; k < inputs.size(); ++k) {
    const std::string output = out_dir + "\\" + layout.output_names[k];
    EXPECT_EQ(ReadBytes(output), tools::StandInAvi(ReadBytes(inputs[k])))
        << output;
  }
}

}  // namespace
}  // namespace zantor

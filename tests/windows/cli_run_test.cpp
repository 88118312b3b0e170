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
    env.insert(env.end(),
               {"ZANTOR_STAND_IN_OPEN_MS=600", "ZANTOR_STAND_IN_JOB_MS=400",
                "ZANTOR_STAND_IN_LOG=" + log});
    return testing::RunProgram(app_dir + "zantor-cli.exe", args, {}, {}, env);
  }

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

    const std::string expected_command_line =
        layout.quoted ? "\"" + vdm_dir + "\\VirtualDubMod.exe\" /s\"" +
                            app_dir + "temp.jobs\" /c /x /r"
                      : vdm_dir + "\\VirtualDubMod.exe /s" + app_dir +
                            "temp.jobs /c /x /r";
    std::vector<std::string> lines = Lines(result.out, "\n");
    ASSERT_GE(lines.size(), 3u) << result.out;
    EXPECT_EQ(lines.front(), expected_command_line);
    // "wait." at every tick and "complete." at the end, each job's line as
    // soon as the job is settled, and last the count of outputs made.
    EXPECT_EQ(lines.back(), std::to_string(inputs.size()) + " of " +
                                std::to_string(inputs.size()) +
                                " outputs made");
    std::vector<std::string> ticks;
    size_t job_lines = 0;
    for (size_t k = 1; k + 1 < lines.size(); ++k) {
      if (lines[k].find('\t') != std::string::npos) {
        ++job_lines;
      } else {
        ticks.push_back(lines[k]);
      }
    }
    EXPECT_EQ(job_lines, inputs.size()) << result.out;
    ASSERT_FALSE(ticks.empty()) << result.out;
    EXPECT_EQ(ticks.back(), "complete.");
    ticks.pop_back();
    EXPECT_THAT(ticks, Each("wait."));

    // The command line, then each job's start, its "done" and its end.
    std::vector<std::string> logged = Lines(ReadBytes(log));
    ASSERT_EQ(logged.size(), 1 + 3 * inputs.size()) << ReadBytes(log);
    EXPECT_EQ(logged[0], expected_command_line)
        << "the encoder got another command line";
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
// the reason; zantor presses its OK button, and the encoder starts again on
// the job after it, which keeps its number.
TEST_F(CliRunTest, AnErrorBoxFailsItsJobWithItsTextAndTheBatchGoesOn) {
  const Layout layout = {"a box at the second job",
                         "tools",
                         "vdm",
                         "cap",
                         {"a.mpg", "b.mpg", "c.mpg"},
                         true,
                         {"ep1.avi", "ep2.avi", "ep3.avi"},
                         false};
  testing::ProgramResult result = Run(layout, {"ZANTOR_STAND_IN_BOX=b.mpg"});
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  const std::vector<std::string> lines = Lines(result.out, "\n");
  std::vector<std::string> jobs;
  for (const std::string& line : lines) {
    if (line.find('\t') != std::string::npos) jobs.push_back(line);
  }
  ASSERT_EQ(jobs.size(), 3u) << result.out;
  EXPECT_EQ(jobs[0].substr(0, 7), "1\tmade\t");
  EXPECT_EQ(jobs[1], "2\tfailed\t" + out_dir + "\\ep2.avi\t-\t" +
                         "Cannot open the file \"" + inputs[1] +
                         "\": the stand-in refuses it.");
  EXPECT_EQ(jobs[2].substr(0, 7), "3\tmade\t");
  EXPECT_EQ(lines.back(), "2 of 3 outputs made");
  // Started again on the last job alone, from a list of its own.
  EXPECT_THAT(result.out,
              ::testing::HasSubstr(vdm_dir + "\\VirtualDubMod.exe /x /s" +
                                   app_dir + "temp-jobs\\job-3.jobs\n"));
  EXPECT_FALSE(testing::Exists(out_dir + "\\ep2.avi"));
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

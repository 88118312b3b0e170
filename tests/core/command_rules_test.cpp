// The rules that the window and the command line share: the input checks,
// Run's steps (the work file, the command line, the start) and the
// completion sound, with a program folder of its own and fakes for the OS.

#include "core/command_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_line.h"
#include "base/errors.h"
#include "base/string_list.h"
#include "tests/support/fake_os.h"
#include "tests/support/temp_dir.h"

namespace zantor {
namespace {

using ::testing::ElementsAre;
using testing::Exists;
using testing::FakeLauncher;
using testing::FakeWindowTitles;
using testing::Fixture;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::ReadBytes;
using testing::WriteBytes;

JobListInputs CompleteInputs() {
  JobListInputs inputs;
  inputs.template_name = "t.job";
  inputs.input_paths = {"D:\\cap\\a.mpg", "D:\\cap\\b.mpg"};
  inputs.output_dir = "E:\\out";
  inputs.prefix = "ep";
  return inputs;
}

TEST(FailedCheckTest, NamesTheFirstMissingInputOnly) {
  struct Case {
    const char* what;
    std::string template_name;
    std::string output_dir;
    std::vector<std::string> inputs;
    std::optional<std::string_view> failed;
  };
  const Case cases[] = {
      {"nothing given", "", "", {}, "select template"},
      {"no template, the rest given", "", "E:\\out", {"a"}, "select template"},
      {"template only", "t.job", "", {}, "output dir is blank"},
      {"no output folder", "t.job", "", {"a"}, "output dir is blank"},
      {"no files", "t.job", "E:\\out", {}, "no files"},
      {"all given", "t.job", "E:\\out", {"a"}, std::nullopt},
      // Only a text of length zero is missing: nothing is trimmed.
      {"an output folder of one blank", "t.job", " ", {"a"}, std::nullopt},
      {"a blank template entry", " ", "E:\\out", {"a"}, std::nullopt},
      {"one empty input name", "t.job", "E:\\out", {""}, std::nullopt},
  };
  for (const Case& c : cases) {
    JobListInputs inputs;
    inputs.template_name = c.template_name;
    inputs.output_dir = c.output_dir;
    inputs.input_paths = PackedStrings(c.inputs.begin(), c.inputs.end());
    EXPECT_EQ(FailedCheck(inputs), c.failed) << c.what;
  }
}

TEST(FailedCheckTest, LeavesPrefixStartNumberAndNamingToTheGenerator) {
  JobListInputs inputs = CompleteInputs();
  inputs.prefix = "";
  inputs.start_number = "not a number";
  inputs.sequence = false;
  EXPECT_EQ(FailedCheck(inputs), std::nullopt);
}

// A program folder "app/" with its settings, and the templates in a folder
// of their own (as --jobdir gives one), so a mix-up of the two shows.
class StartRunTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(app_dir);
    std::filesystem::create_directories(job_dir);
    WriteBytes(job_dir + "t.job", ReadBytes(Fixture("job_list/two_lines.job")));
    settings.SetText("vdmdir=C:\\vdm\r\nendwav=end.wav\r\n");
  }

  std::string Start(EncoderHost host = EncoderHost::kWindows) {
    const std::vector<std::string> started =
        StartRun(inputs, Locations{app_dir, job_dir}, settings,
                 ReadEncoderSettings(settings, host, ""), watch);
    return started.empty() ? std::string() : started.front();
  }
  bool Busy() {
    watch.Tick(RunWatch::Clock::now());
    return watch.busy();
  }

  const std::string app_dir = dir / "app/";
  const std::string job_dir = dir / "templates/";
  const std::string work_file = app_dir + "temp.jobs";
  JobListInputs inputs = CompleteInputs();
  TStringList settings;
  FakeLauncher launcher;
  FakeWindowTitles titles;
  RunWatch watch{launcher, titles};
};

TEST_F(StartRunTest, WritesTheWorkFileAndStartsTheEncoderOfTheSettingOnIt) {
  for (EncoderHost host : {EncoderHost::kWindows, EncoderHost::kWine}) {
    SCOPED_TRACE(host == EncoderHost::kWindows ? "Windows" : "Wine");
    launcher.started.clear();
    // The Run before has let its work files go.
    watch.Forget();
    const std::string command_line = Start(host);
    EXPECT_EQ(ReadBytes(work_file),
              ReadBytes(Fixture("job_list/numbered.jobs")));
    // Every job has a start of its own, on a list of that job alone.
    EXPECT_EQ(command_line,
              PartCommandLine("C:\\vdm",
                              app_dir + "temp-jobs" + kPathDelim + "job-1.jobs",
                              host));
    EXPECT_THAT(launcher.started, ElementsAre(command_line));
  }
  EXPECT_TRUE(Busy());
}

TEST_F(StartRunTest, WithoutAnEncoderFolderTheProgramIsNamedAlone) {
  settings.SetText("endwav=end.wav\r\n");
  const std::vector<std::string> args = SplitCommandLine(Start());
  ASSERT_FALSE(args.empty());
  EXPECT_EQ(args[0], "\\VirtualDubMod.exe");
}

TEST_F(StartRunTest, AJobListThatFailsStartsNothing) {
  struct Case {
    const char* what;
    std::string template_name;
    std::string start_number;
  };
  const Case cases[] = {
      {"missing template", "gone.job", "1"},
      {"start number that is no integer", "t.job", "1x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    inputs.template_name = c.template_name;
    inputs.start_number = c.start_number;
    EXPECT_ANY_THROW(Start());
    EXPECT_FALSE(Exists(work_file));
    EXPECT_THAT(launcher.started, IsEmpty());
    EXPECT_FALSE(Busy());
  }
}

TEST_F(StartRunTest, AnEncoderThatCannotBeStartedRaisesAfterTheWorkFile) {
  launcher.start_failure = "not found";
  EXPECT_THROW(Start(), EStartError);
  EXPECT_EQ(ReadBytes(work_file), ReadBytes(Fixture("job_list/numbered.jobs")));
  EXPECT_FALSE(Busy());
}

TEST_F(StartRunTest, FoldersBesideTheInputsAreMadeBeforeTheEncoderStarts) {
  const std::string one = dir / "in one";
  const std::string two = dir / "in two";
  std::filesystem::create_directories(one);
  std::filesystem::create_directories(two);
  inputs.input_paths = {one + "/a.mpg", two + "/b.mpg", one + "/c.mpg"};
  inputs.output_dir = "%inputdir%\\enc\\deeper";
  Start(kBuildHost);
  EXPECT_TRUE(std::filesystem::is_directory(one + "/enc/deeper"));
  EXPECT_TRUE(std::filesystem::is_directory(two + "/enc/deeper"));
  EXPECT_EQ(launcher.started.size(), 1u);

  // Without %inputdir% no folder is made: the output folder is the user's.
  inputs.output_dir = dir / "out";
  Start(kBuildHost);
  EXPECT_FALSE(Exists(dir / "out"));
}

TEST_F(StartRunTest, AFolderThatCannotBeMadeIsNamedAndNothingStarts) {
  std::filesystem::create_directories(dir / "in");
  WriteBytes(dir / "in/enc", "a file where the folder would be");
  inputs.input_paths = {dir / "in/a.mpg"};
  inputs.output_dir = "%inputdir%\\enc";
  try {
    Start(kBuildHost);
    ADD_FAILURE() << "no failure";
  } catch (const ECreateFolderError& error) {
    EXPECT_THAT(error.what(), HasSubstr("Cannot create folder \""));
    EXPECT_THAT(error.what(), HasSubstr("enc\""));
  }
  EXPECT_THAT(launcher.started, IsEmpty());
  EXPECT_FALSE(Busy());
}

// An encoder of the first Run may not have opened its list yet: the second
// Run writes a work file of its own and joins the watch.
TEST_F(StartRunTest, ASecondRunWritesAWorkFileOfItsOwnAndJoinsTheWatch) {
  Start();
  WriteBytes(work_file, "the first Run's");
  const std::string second = Start();
  EXPECT_EQ(ReadBytes(work_file), "the first Run's");
  EXPECT_EQ(ReadBytes(app_dir + "temp2.jobs"),
            ReadBytes(Fixture("job_list/numbered.jobs")));
  EXPECT_EQ(second,
            PartCommandLine("C:\\vdm",
                            app_dir + "temp2-jobs" + kPathDelim + "job-1.jobs",
                            EncoderHost::kWindows));
  EXPECT_EQ(launcher.started.size(), 2u);
  // The first jobs of both end, and each Run starts its second.
  launcher.FinishAll();
  EXPECT_TRUE(Busy());
  EXPECT_EQ(launcher.started.size(), 4u);
  launcher.FinishAll();
  EXPECT_FALSE(Busy());
  // Once the watch has let its Runs go, the next one takes the first work
  // file again.
  watch.Forget();
  Start();
  EXPECT_EQ(ReadBytes(work_file), ReadBytes(Fixture("job_list/numbered.jobs")));
}

// Outputs that the running batch will still write are no outputs for a Run
// during the watch; settled ones are.
TEST_F(StartRunTest, ARunDuringAWatchMayNotWriteTheOutputsOfJobsToCome) {
  Start();
  EXPECT_EQ(BusyOutputCheck(inputs, watch, EncoderHost::kWindows),
            std::string(kSameOutputTwice) + "E:\\out\\ep1.avi");
  JobListInputs other = inputs;
  other.start_number = "10";
  EXPECT_EQ(BusyOutputCheck(other, watch, EncoderHost::kWindows), std::nullopt);
  // Letter case and separators as the encoder's file system reads them.
  other.start_number = "1";
  other.input_paths = {"D:\\cap\\x.mpg", "D:\\cap\\y.mpg"};
  other.output_dir = "e:/OUT";
  other.prefix = "EP";
  EXPECT_EQ(BusyOutputCheck(other, watch, EncoderHost::kWindows),
            std::string(kSameOutputTwice) + "e:/OUT\\EP1.avi");
  launcher.FinishAll();
  Busy();
  launcher.FinishAll();
  Busy();
  EXPECT_EQ(BusyOutputCheck(inputs, watch, EncoderHost::kWindows),
            std::nullopt);
}

TEST(CompletionSoundPathTest, PutsTheSettingBehindTheProgramFolder) {
  struct Case {
    const char* settings;
    const char* sound;
  };
  const Case cases[] = {
      {"endwav=end.wav", "/app/end.wav"},
      {"endwav=sound/done.wav", "/app/sound/done.wav"},
      // An absolute path too, and with no setting the folder itself.
      {"endwav=/usr/share/end.wav", "/app//usr/share/end.wav"},
      {"vdmdir=/opt/vdm", "/app/"},
      {"ENDWAV=loud.wav", "/app/loud.wav"},
  };
  for (const Case& c : cases) {
    TStringList settings;
    settings.SetText(c.settings);
    EXPECT_EQ(CompletionSoundPath("/app/", settings), c.sound) << c.settings;
  }
}

}  // namespace
}  // namespace zantor

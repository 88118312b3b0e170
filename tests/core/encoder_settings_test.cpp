// The settings for the encoder's successors (encoder, titleword) and what
// Run makes of them: the program it starts, the quotes its work file gets,
// the word the watch looks for; without them everything stays as for
// VirtualDubMod. And the record each Run leaves for the result.

#include "core/encoder_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/bregexp.h"
#include "base/code_page_conversion.h"
#include "base/command_line.h"
#include "base/string_list.h"
#include "core/command_rules.h"
#include "core/encoder_command.h"
#include "core/run_result.h"
#include "core/run_watch.h"
#include "tests/support/encoder_template.h"
#include "tests/support/fake_os.h"
#include "tests/support/temp_dir.h"

namespace zantor {
namespace {

using ::testing::ElementsAre;
using testing::FakeLauncher;
using testing::FakeWindowTitles;
using testing::ReadBytes;
using testing::WriteBytes;

TStringList Settings(const char* text) {
  TStringList settings;
  settings.SetText(text);
  return settings;
}

TEST(EncoderSettingsTest,
     NameTheProgramAndTheTitleWordWithVirtualDubModAsDefault) {
  struct Case {
    const char* settings;
    const char* program;
    const char* title_word;
  };
  const Case cases[] = {
      {"vdmdir=C:\\vdm", "VirtualDubMod.exe", "VirtualDubMod"},
      {"encoder=VirtualDub64.exe\r\ntitleword=VirtualDub", "VirtualDub64.exe",
       "VirtualDub"},
      // Names without regard to case, values as they stand.
      {"ENCODER=vdub.exe\r\nTitleWord=vdub", "vdub.exe", "vdub"},
      // An empty value counts as none.
      {"encoder=\r\ntitleword=", "VirtualDubMod.exe", "VirtualDubMod"},
      {"encoder=VirtualDub.exe", "VirtualDub.exe", "VirtualDubMod"},
  };
  for (const Case& c : cases) {
    const TStringList settings = Settings(c.settings);
    EXPECT_EQ(EncoderProgram(settings), c.program) << c.settings;
    EXPECT_EQ(EncoderTitleWord(settings), c.title_word) << c.settings;
  }
}

TEST(EncoderSettingsTest, ReadHowManyEncodersRunAtOnce) {
  struct Case {
    const char* settings;
    int encoders;  // 0: refused
  };
  const Case cases[] = {
      {"vdmdir=C:\\vdm", 1}, {"encoders=", 1},    {"encoders=1", 1},
      {"encoders=4", 4},     {"ENCODERS=64", 64}, {"encoders=0", 0},
      {"encoders=65", 0},    {"encoders=-2", 0},  {"encoders=two", 0},
      {"encoders= 3", 0},    {"encoders=3.5", 0}, {"encoders=1000", 0},
  };
  for (const Case& c : cases) {
    const TStringList settings = Settings(c.settings);
    if (c.encoders == 0) {
      try {
        ReadEncoderSettings(settings, EncoderHost::kWindows, "");
        ADD_FAILURE() << c.settings << ": not refused";
      } catch (const ESettingError& error) {
        // The message names the setting, its file and the value.
        EXPECT_THAT(error.what(),
                    ::testing::HasSubstr("encoders in zantor.ini"));
        EXPECT_THAT(
            error.what(),
            ::testing::HasSubstr(std::string("\"") +
                                 (std::strchr(c.settings, '=') + 1) + "\""));
      }
      continue;
    }
    EXPECT_EQ(ReadEncoderSettings(settings, EncoderHost::kWindows, "").encoders,
              c.encoders)
        << c.settings;
  }
}

TEST(EncoderSettingsTest, ReadThePriorityAndWhetherTheSystemIsKeptAwake) {
  struct Case {
    const char* settings;
    std::optional<EncoderPriority> priority;  // nullopt: refused
    bool keep_awake;
    const char* refused_key = nullptr;
  };
  const Case cases[] = {
      {"vdmdir=C:\\vdm", EncoderPriority::kNormal, true},
      {"priority=\r\nkeepawake=", EncoderPriority::kNormal, true},
      {"priority=normal", EncoderPriority::kNormal, true},
      {"priority=below\r\nkeepawake=1", EncoderPriority::kBelow, true},
      {"PRIORITY=Idle\r\nKeepAwake=0", EncoderPriority::kIdle, false},
      {"priority=low", std::nullopt, true, "priority in zantor.ini"},
      {"priority= idle", std::nullopt, true, "priority in zantor.ini"},
      {"priority=19", std::nullopt, true, "priority in zantor.ini"},
      {"keepawake=yes", std::nullopt, true, "keepawake in zantor.ini"},
      {"keepawake=2", std::nullopt, true, "keepawake in zantor.ini"},
  };
  for (const Case& c : cases) {
    const TStringList settings = Settings(c.settings);
    if (!c.priority) {
      try {
        ReadEncoderSettings(settings, EncoderHost::kWindows, "");
        ADD_FAILURE() << c.settings << ": not refused";
      } catch (const ESettingError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr(c.refused_key));
        EXPECT_THAT(
            error.what(),
            ::testing::HasSubstr(std::string("\"") +
                                 (std::strrchr(c.settings, '=') + 1) + "\""));
      }
      continue;
    }
    const EncoderSettings read =
        ReadEncoderSettings(settings, EncoderHost::kWindows, "");
    EXPECT_EQ(read.priority, *c.priority) << c.settings;
    EXPECT_EQ(read.keep_awake, c.keep_awake) << c.settings;
  }
  // The names the option and the window take are the setting's.
  for (EncoderPriority priority :
       {EncoderPriority::kNormal, EncoderPriority::kBelow,
        EncoderPriority::kIdle}) {
    EXPECT_EQ(ParsePriority(PriorityName(priority), "--priority"), priority);
  }
  EXPECT_THROW(ParsePriority("", "--priority"), ESettingError);
}

// The command line's --encoders (or the window's choice) wins over the
// setting, which is then not read: a bad one is no error.
TEST(EncoderSettingsTest, ANumberGivenWinsOverTheSetting) {
  for (const char* text : {"encoders=4", "encoders=two", "encoders=0"}) {
    EXPECT_EQ(ReadEncoderSettings(Settings(text), EncoderHost::kWindows, "", 2)
                  .encoders,
              2)
        << text;
  }
  // The other settings are read as ever.
  EXPECT_EQ(ReadEncoderSettings(Settings("encoders=two\r\npriority=idle"),
                                EncoderHost::kWindows, "", 2)
                .priority,
            EncoderPriority::kIdle);
}

// So does the command line's --priority (or the window's choice).
TEST(EncoderSettingsTest, APriorityGivenWinsOverTheSetting) {
  for (const char* text : {"priority=idle", "priority=fast", ""}) {
    EXPECT_EQ(ReadEncoderSettings(Settings(text), EncoderHost::kWindows, "",
                                  std::nullopt, EncoderPriority::kBelow)
                  .priority,
              EncoderPriority::kBelow)
        << text;
  }
}

// A program folder with the encoder-format template, one input, and fakes
// for the OS: an encoder process that has ended at once.
class SuccessorRunTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(app_dir + "job");
    WriteBytes(app_dir + "job/t.job", testing::kEncoderTemplate);
    inputs.template_name = "t.job";
    inputs.output_dir = "C:\\out";
    inputs.input_paths = {"C:\\cap\\a.mpg"};
    launcher.ticks_until_end = 0;
  }

  std::string Start(const char* settings, EncoderHost host) {
    const TStringList values = Settings(settings);
    const std::vector<std::string> started =
        StartRun(inputs, LocationsFor(app_dir + "zantor"), values,
                 ReadEncoderSettings(values, host, ""), watch);
    return started.empty() ? std::string() : started.front();
  }
  bool Busy() {
    watch.Tick(RunWatch::Clock::now());
    return watch.busy();
  }
  const RunRecord& Record(size_t run) const {
    return watch.sessions()[run]->record();
  }

  const std::string app_dir = dir / "app/";
  JobListInputs inputs;
  FakeLauncher launcher;
  FakeWindowTitles desktop;
  RunWatch watch{launcher, desktop};
};

TEST_F(SuccessorRunTest, WithoutTheSettingsTheCommandLineIsAsEver) {
  for (EncoderHost host : {EncoderHost::kWindows, EncoderHost::kWine}) {
    // The Run before has let its work files go.
    watch.Forget();
    EXPECT_EQ(Start("vdmdir=C:\\vdm", host),
              PartCommandLine("C:\\vdm",
                              app_dir + "temp-jobs" + kPathDelim + "job-1.jobs",
                              host));
  }
}

// /x first, so that the successor ends after a failed job too; neither /c
// nor /r, which would empty and run the user's own job queue.
TEST_F(SuccessorRunTest, StartsTheSuccessorWithExitFirstAndTheWorkFileQuoted) {
  const std::string line = Start(
      "vdmdir=C:\\vdm\r\nencoder=VirtualDub64.exe\r\ntitleword=VirtualDub",
      EncoderHost::kWindows);
  // No blank anywhere, and still in quotes.
  const std::string list = app_dir + "temp-jobs" + kPathDelim + "job-1.jobs";
  EXPECT_EQ(line, "C:\\vdm\\VirtualDub64.exe /x /s\"" + list + "\"");
  EXPECT_THAT(launcher.started, ElementsAre(line));
  EXPECT_THAT(SplitCommandLine(line),
              ElementsAre("C:\\vdm\\VirtualDub64.exe", "/x", "/s" + list));
}

TEST_F(SuccessorRunTest, TheWatchFollowsTheTitleWordOfTheSettings) {
  Start("vdmdir=C:\\vdm\r\nencoder=VirtualDub64.exe\r\ntitleword=VirtualDub",
        EncoderHost::kWindows);
  // The process has ended; a window of the successor is still open.
  desktop.titles = {"VirtualDub64 - Job 1"};
  EXPECT_TRUE(Busy());
  desktop.titles = {"Editor"};
  EXPECT_FALSE(Busy());
}

TEST_F(SuccessorRunTest, TheDefaultWordDoesNotSeeASuccessorsWindow) {
  Start("vdmdir=C:\\vdm", EncoderHost::kWindows);
  desktop.titles = {"VirtualDub64 - Job 1"};
  EXPECT_FALSE(Busy());
}

TEST_F(SuccessorRunTest, EachRunLeavesTheRecordOfItsJobs) {
  inputs.input_paths = {"C:\\cap\\a.mpg", "C:\\cap\\b.mpg"};
  inputs.start_number = "5";
  Start("vdmdir=C:\\vdm", EncoderHost::kWindows);
  inputs.input_paths = {"C:\\cap\\c.mpg"};
  Start("vdmdir=C:\\vdm", EncoderHost::kWindows);

  ASSERT_EQ(watch.sessions().size(), 2u);
  ASSERT_EQ(Record(0).jobs.size(), 2u);
  EXPECT_EQ(Record(0).jobs[0].number, 5);
  EXPECT_EQ(Record(0).jobs[0].input, "C:\\cap\\a.mpg");
  EXPECT_EQ(Record(0).jobs[0].output_name, "C:\\out\\5.avi");
  EXPECT_EQ(Record(0).jobs[1].output_name, "C:\\out\\6.avi");
  ASSERT_EQ(Record(1).jobs.size(), 1u);
  EXPECT_EQ(Record(1).jobs[0].input, "C:\\cap\\c.mpg");
  EXPECT_LE(Record(0).start, Record(1).start);
}

TEST_F(SuccessorRunTest, ARunThatCannotStartLeavesNoRecord) {
  launcher.start_failure = "not found";
  EXPECT_THROW(Start("vdmdir=C:\\vdm", EncoderHost::kWindows), EStartError);
  EXPECT_TRUE(watch.sessions().empty());
}

// Under Wine the job list holds the values in the encoder's code page; the
// record keeps the names as given, in the bytes the file system takes.
TEST_F(SuccessorRunTest, TheRecordKeepsTheNamesBeforeTheirConversion) {
  if (CurrentLocaleCharset() != "UTF-8") GTEST_SKIP() << "values not in UTF-8";
  const std::string folder = "/tmp/\xe8\xa1\xa8";  // U+8868, 0x95 0x5C in 932
  inputs.output_dir = folder;
  inputs.input_paths = {folder + "/a.mpg"};
  Start("vdmdir=/opt/vdm\r\ncodepage=932", EncoderHost::kWine);
  EXPECT_THAT(ReadBytes(app_dir + "temp.jobs"),
              ::testing::HasSubstr("// $output \"/tmp/\x95\x5c\\1.avi\""));
  ASSERT_EQ(watch.sessions().size(), 1u);
  ASSERT_EQ(Record(0).jobs.size(), 1u);
  EXPECT_EQ(Record(0).jobs[0].input, folder + "/a.mpg");
  EXPECT_EQ(Record(0).jobs[0].output_name, folder + "\\1.avi");
}

}  // namespace
}  // namespace zantor

// What a Run made, for real: the stand-in encoder refuses one input on
// purpose (and ends with the same quiet exit as every other time), and
// zantor-cli and the window tell the missing output from the made ones.
// And a successor of the encoder, started under its own name, with the
// work file in quotes and its own title word, watched to its end.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QListWidgetItem>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/bregexp.h"
#include "base/string_list.h"
#include "core/job_list.h"
#include "platform/os.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/encoder_template.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_env.h"
#include "tests/support/window_driver.h"
#include "tools/avi_writer.h"
#include "ui/zantor1.h"

namespace zantor::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::ProgramResult;
using testing::ReadBytes;
using testing::RunProgram;
using testing::ScopedEnv;
using testing::WriteBytes;

constexpr int kRunTimeoutMs = 60000;

// "complete." and then the lines of the jobs and the count, in order: a
// job's line comes as soon as the job is settled, before "complete." or
// after it.
std::vector<std::string> FromComplete(const std::string& out) {
  const std::vector<std::string> lines = testing::Lines(out);
  std::vector<std::string> outcome;
  if (std::find(lines.begin(), lines.end(), "complete.") != lines.end())
    outcome.push_back("complete.");
  for (const std::string& line : lines) {
    if (line.find('\t') != std::string::npos ||
        line.find(" outputs made") != std::string::npos) {
      outcome.push_back(line);
    }
  }
  return outcome;
}

class CliRunResultTest : public BatchRunFolder {
 protected:
  void SetUp() override {
    BatchRunFolder::SetUp();
    std::filesystem::copy_file(ZANTOR_CLI, app_dir + "zantor-cli");
  }

  ProgramResult Run(const std::vector<std::string>& env) {
    std::vector<std::string> args = {
        "run", "--interval-ms", "400", "-t", "t.job",
        "-d",  out_dir,         "-p",  "ep"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    std::vector<std::string> all_env = env;
    all_env.push_back(testing::SilentSoundDevice(dir.path()));
    return RunProgram(app_dir + "zantor-cli", args, {}, {}, all_env);
  }

  // The output name of job `k` as the job list holds it.
  std::string OutputName(int k) const {
    return out_dir + "\\ep" + std::to_string(k) + ".avi";
  }
};

TEST_F(CliRunResultTest, AnOutputTheEncoderDidNotMakeIsReportedAndFailsTheRun) {
  const ProgramResult result = Run({"ZANTOR_STAND_IN_REFUSE=b.mpg"});
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  const size_t size = tools::StandInAvi(ReadBytes(inputs[0])).size();
  EXPECT_THAT(
      FromComplete(result.out),
      ElementsAre("complete.",
                  "1\tmade\t" + OutputName(1) + "\t" + std::to_string(size),
                  "2\tmissing\t" + OutputName(2) + "\t-",
                  "3\tmade\t" + OutputName(3) + "\t" + std::to_string(size),
                  "2 of 3 outputs made"));
  EXPECT_FALSE(testing::Exists(out_dir + "/ep2.avi"));
}

// The output folder's file system stamps its files by a clock that lags
// this machine's, as a file server's may: here zantor-cli's own clock runs
// ten seconds ahead (faketime), which comes to the same. The outputs that
// the encoder writes are still the Run's.
TEST_F(CliRunResultTest, OutputsOnAFileSystemWhoseClockLagsCountAsMade) {
  std::vector<std::string> args = {"-f",
                                   "+10s",
                                   app_dir + "zantor-cli",
                                   "run",
                                   "--interval-ms",
                                   "400",
                                   "-t",
                                   "t.job",
                                   "-d",
                                   out_dir,
                                   "-p",
                                   "ep"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  const ProgramResult result =
      RunProgram("/usr/bin/faketime", args, {}, {},
                 {"FAKETIME_DONT_FAKE_MONOTONIC=1",
                  testing::SilentSoundDevice(dir.path())});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.out, ::testing::HasSubstr("\n3 of 3 outputs made\n"));
  // The probe that asked the folder's clock is gone.
  std::vector<std::string> left = testing::FolderNames(out_dir);
  EXPECT_EQ(left, (std::vector<std::string>{"ep1.avi", "ep2.avi", "ep3.avi"}));
}

// A killed encoder leaves placeholder sizes and no index, a full disk a
// file cut short: neither counts as made, though the file is there and new.
TEST_F(CliRunResultTest, AnOutputTheEncoderLeftUnfinishedIsIncomplete) {
  const size_t size = tools::StandInAvi(ReadBytes(inputs[0])).size();
  struct Case {
    const char* variable;
    size_t left_size;
  };
  const Case cases[] = {
      {"ZANTOR_STAND_IN_UNFINISHED",
       tools::StandInAvi(ReadBytes(inputs[1]), false).size()},
      {"ZANTOR_STAND_IN_CUT",
       tools::StandInAvi(ReadBytes(inputs[1])).size() / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    const ProgramResult result = Run({std::string(c.variable) + "=b.mpg"});
    EXPECT_EQ(result.status, 3) << result.out << result.err;
    EXPECT_THAT(
        FromComplete(result.out),
        ElementsAre("complete.",
                    "1\tmade\t" + OutputName(1) + "\t" + std::to_string(size),
                    "2\tincomplete\t" + OutputName(2) + "\t" +
                        std::to_string(c.left_size),
                    "3\tmade\t" + OutputName(3) + "\t" + std::to_string(size),
                    "2 of 3 outputs made"));
  }
}

TEST_F(CliRunResultTest, EveryOutputMadeEndsTheRunWithStatusZero) {
  const ProgramResult result = Run({});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  const std::vector<std::string> outcome = FromComplete(result.out);
  ASSERT_EQ(outcome.size(), 5u) << result.out;
  EXPECT_EQ(outcome.back(), "3 of 3 outputs made");
  ExpectOutputsWritten();
}

// An output of an earlier Run does not count for this one.
TEST_F(CliRunResultTest, AnOutputLeftFromBeforeTheRunIsMissing) {
  WriteBytes(out_dir + "/ep2.avi", "an earlier run's");
  std::filesystem::last_write_time(
      out_dir + "/ep2.avi",
      std::filesystem::last_write_time(out_dir + "/ep2.avi") -
          std::chrono::hours(1));
  const ProgramResult result = Run({"ZANTOR_STAND_IN_REFUSE=b.mpg"});
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  const std::vector<std::string> outcome = FromComplete(result.out);
  ASSERT_EQ(outcome.size(), 5u) << result.out;
  EXPECT_EQ(outcome[2], "2\tmissing\t" + OutputName(2) + "\t16");
  EXPECT_EQ(outcome[4], "2 of 3 outputs made");
}

class WindowRunResultTest : public WindowRunTest {
 protected:
  QListWidgetItem* Item(int k) { return Form().lstFiles->item(k); }

  // Whether item k's mark is `icon`: of the marks a Run sets, the one whose
  // picture is nearest to the item's. The list paints its marks at the row's
  // height, and a picture the icon gives at 16 pixels afterwards may be one
  // scaled from that, a few pixels off.
  bool HasIcon(int k, QStyle::StandardPixmap icon) {
    const QIcon shown_icon = Item(k)->icon();
    if (shown_icon.isNull()) return false;
    const QImage shown = Picture(shown_icon);
    const auto distance = [this, &shown](QStyle::StandardPixmap mark) {
      const QImage other = Picture(Form().style()->standardIcon(mark));
      if (other.size() != shown.size()) return std::numeric_limits<long>::max();
      long sum = 0;
      for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
          const QRgb a = shown.pixel(x, y);
          const QRgb b = other.pixel(x, y);
          sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                 std::abs(qBlue(a) - qBlue(b)) +
                 std::abs(qAlpha(a) - qAlpha(b));
        }
      }
      return sum;
    };
    const long own = distance(icon);
    for (QStyle::StandardPixmap mark :
         {QStyle::SP_DialogApplyButton, QStyle::SP_MessageBoxWarning,
          QStyle::SP_MessageBoxCritical, QStyle::SP_MediaPlay}) {
      if (mark != icon && distance(mark) <= own) return false;
    }
    return true;
  }

  static QImage Picture(const QIcon& icon) {
    return icon.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32);
  }

  void RunToTheEnd() {
    FillInputs();
    ClickRun();
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return Shown("complete."); }, kRunTimeoutMs));
  }
};

TEST_F(WindowRunResultTest, MarksEachInputMadeOrMissingAndKeepsItsTexts) {
  ScopedEnv refuse("ZANTOR_STAND_IN_REFUSE", "b.mpg");
  RunToTheEnd();

  for (int k : {0, 2}) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(HasIcon(k, QStyle::SP_DialogApplyButton));
    EXPECT_EQ(WithoutTimes(Item(k)->toolTip()),
              inputs[static_cast<size_t>(k)] + "\nmade: " + out_dir + "\\ep" +
                  std::to_string(k + 1) + ".avi");
  }
  EXPECT_TRUE(HasIcon(1, QStyle::SP_MessageBoxWarning));
  EXPECT_EQ(WithoutTimes(Item(1)->toolTip()),
            inputs[1] + "\nmissing: " + out_dir + "\\ep2.avi");
  // Nothing else changes: the texts, the sound, and no box.
  EXPECT_EQ(statuses().back(), "complete.");
  EXPECT_THAT(sound.played, ElementsAre(app_dir + "end.wav"));
  EXPECT_THAT(dialogs.Shown(), IsEmpty());
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Item(k)->text().toStdString(), inputs[static_cast<size_t>(k)]);
  }
}

TEST_F(WindowRunResultTest, MarksAnUnfinishedOutputAsIncomplete) {
  ScopedEnv unfinished("ZANTOR_STAND_IN_UNFINISHED", "b.mpg");
  RunToTheEnd();
  EXPECT_TRUE(HasIcon(0, QStyle::SP_DialogApplyButton));
  EXPECT_TRUE(HasIcon(1, QStyle::SP_MessageBoxWarning));
  EXPECT_EQ(WithoutTimes(Item(1)->toolTip()),
            inputs[1] + "\nincomplete: " + out_dir + "\\ep2.avi");
  EXPECT_TRUE(HasIcon(2, QStyle::SP_DialogApplyButton));
  EXPECT_EQ(statuses().back(), "complete.");
}

TEST_F(WindowRunResultTest, ADropTakesTheMarksAway) {
  RunToTheEnd();
  ASSERT_TRUE(HasIcon(0, QStyle::SP_DialogApplyButton));
  AddInput("d.mpg");
  ASSERT_TRUE(ui::testing::Drop(Form().lstFiles->viewport(),
                                ui::testing::FileUrls({inputs.back()})));
  ASSERT_EQ(Form().lstFiles->count(), 4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(Item(k)->icon().isNull()) << k;
    EXPECT_EQ(Item(k)->toolTip(), Item(k)->text()) << k;
  }
}

// A list that changed while the encoder worked is no longer the Run's: its
// items get no marks.
TEST_F(WindowRunResultTest, ADropDuringTheWatchLeavesTheListUnmarked) {
  ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", "1500");
  FillInputs();
  ClickRun();
  AddInput("d.mpg");
  ASSERT_TRUE(ui::testing::Drop(Form().lstFiles->viewport(),
                                ui::testing::FileUrls({inputs.back()})));
  ASSERT_TRUE(
      QTest::qWaitFor([this] { return Shown("complete."); }, kRunTimeoutMs));
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(Item(k)->icon().isNull()) << k;
  // The Run's own outputs were made all the same.
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(ReadBytes(out_dir + "/ep" + std::to_string(k) + ".avi"),
              tools::StandInAvi(ReadBytes(inputs[static_cast<size_t>(k - 1)])));
  }
}

// A Run that joins the watch is counted too: on the same list, each item
// then names the output of either Run.
TEST_F(WindowRunResultTest, ARunThatJoinedTheWatchMarksTheListToo) {
  ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", "1500");
  ScopedEnv refuse("ZANTOR_STAND_IN_REFUSE", "b.mpg");
  FillInputs();
  ClickRun();
  // The encoder has read its work file once its window is open; the second
  // Run writes the same work file anew.
  ASSERT_TRUE(
      QTest::qWaitFor([this] { return EncoderWindowOpen(); }, kRunTimeoutMs));
  ui::testing::Type(Form().edtPrefix, QStringLiteral("x"));
  ClickRun();
  ASSERT_TRUE(
      QTest::qWaitFor([this] { return Shown("complete."); }, kRunTimeoutMs));
  EXPECT_EQ(WithoutTimes(Item(0)->toolTip()),
            inputs[0] + "\nmade: " + out_dir + "\\ep1.avi\nmade: " + out_dir +
                "\\x1.avi");
  EXPECT_EQ(WithoutTimes(Item(1)->toolTip()),
            inputs[1] + "\nmissing: " + out_dir +
                "\\ep2.avi\nmissing: " + out_dir + "\\x2.avi");
  EXPECT_TRUE(HasIcon(0, QStyle::SP_DialogApplyButton));
  EXPECT_TRUE(HasIcon(1, QStyle::SP_MessageBoxWarning));
}

// "%inputdir%" in the output folder: each output lands in a folder beside
// its input, which Run makes before the encoder starts.
TEST_F(WindowRunResultTest, OutputsBesideTheirInputsGoIntoFoldersRunMakes) {
  inputs.clear();
  AddInput("season one/a.mpg");
  AddInput("season two/b.mpg");
  ui::testing::FillInputs(Form(), QStringLiteral("t.job"),
                          QStringLiteral("%inputdir%\\encoded"),
                          QStringLiteral("ep"), inputs);
  ClickRun();
  ASSERT_TRUE(
      QTest::qWaitFor([this] { return Shown("complete."); }, kRunTimeoutMs));
  ASSERT_THAT(dialogs.Shown(), IsEmpty());
  EXPECT_EQ(ReadBytes(dir / "season one/encoded/ep1.avi"),
            tools::StandInAvi(ReadBytes(inputs[0])));
  EXPECT_EQ(ReadBytes(dir / "season two/encoded/ep2.avi"),
            tools::StandInAvi(ReadBytes(inputs[1])));
  EXPECT_EQ(WithoutTimes(Item(1)->toolTip()),
            inputs[1] + "\nmade: " + dir / "season two\\encoded\\ep2.avi");
  EXPECT_TRUE(HasIcon(1, QStyle::SP_DialogApplyButton));
}

// The encoder's successor, installed as "VirtualDub64.exe" in a folder
// without blanks, named by the settings with its title word.
class SuccessorRunTest : public BatchRunFolder {
 protected:
  void SetUp() override {
    BatchRunFolder::SetUp();
    std::filesystem::create_directories(plain_app_dir + "job");
    std::filesystem::create_directories(successor_dir);
    std::filesystem::copy_file(ZANTOR_CLI, plain_app_dir + "zantor-cli");
    std::filesystem::copy_file(ZANTOR_STAND_IN_ENCODER,
                               successor_dir + "/VirtualDub64.exe");
    WriteBytes(plain_app_dir + "job/t.job", testing::kEncoderTemplate);
    WriteBytes(plain_app_dir + "zantor.ini",
               "vdmdir=" + successor_dir +
                   "\r\nendwav=end.wav\r\nencoder=VirtualDub64.exe\r\n"
                   "titleword=VirtualDub\r\n");
  }

  // The successor's windows on the display.
  size_t SuccessorWindows() {
    const std::vector<std::string> titles = titles_->TopLevelTitles();
    return std::count_if(titles.begin(), titles.end(),
                         [](const std::string& title) {
                           return title.rfind("VirtualDub64 - ", 0) == 0;
                         });
  }

  const std::string plain_app_dir = dir / "app/";
  const std::string successor_dir = dir / "vd";
  std::unique_ptr<WindowTitles> titles_ = MakeSystemWindowTitles();
};

TEST_F(SuccessorRunTest, IsStartedWithTheWorkFileQuotedAndWatchedByItsWord) {
  // Another successor at work, not started by this Run: a window with the
  // word keeps the watch going until it closes.
  WriteBytes(dir / "other.mpg", "other frames");
  JobListInputs other;
  other.template_name = "t.job";
  other.output_dir = dir / "other out";
  other.input_paths = {dir / "other.mpg"};
  std::filesystem::create_directories(other.output_dir);
  TBRegExp regexp;
  MakeJobList(dir / "other.jobs", plain_app_dir + "job/", other, regexp);
  std::unique_ptr<Launcher> launcher = MakeSystemLauncher();
  Launcher::ProcessId other_process = 0;
  {
    ScopedEnv slow("ZANTOR_STAND_IN_JOB_MS", "3000");
    other_process = launcher->Start(successor_dir + "/VirtualDub64.exe /s" +
                                    dir / "other.jobs");
  }
  ASSERT_TRUE(
      QTest::qWaitFor([this] { return SuccessorWindows() == 1; }, 10000));

  std::vector<std::string> args = {"run", "--interval-ms", "400", "-t", "t.job",
                                   "-d",  out_dir,         "-p",  "ep"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  const ProgramResult result = RunProgram(
      plain_app_dir + "zantor-cli", args, {}, {},
      {"ZANTOR_STAND_IN_JOB_MS=100", testing::SilentSoundDevice(dir.path())});
  ASSERT_EQ(result.status, 0) << result.out << result.err;

  const std::vector<std::string> lines = testing::Lines(result.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), successor_dir + "\\VirtualDub64.exe /x /s\"" +
                               WinePath(plain_app_dir) +
                               "temp-jobs\\job-1.jobs\"");
  EXPECT_THAT(lines, ::testing::Contains("wait."));
  const std::vector<std::string> outcome = FromComplete(result.out);
  ASSERT_FALSE(outcome.empty()) << result.out;
  EXPECT_EQ(outcome.back(), "3 of 3 outputs made");
  // "complete." came only once no window held the word.
  EXPECT_EQ(SuccessorWindows(), 0u);
  ExpectOutputsWritten();
  EXPECT_EQ(ReadBytes(dir / "other out/1.avi"),
            tools::StandInAvi("other frames"));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !launcher->IsRunning(other_process); }, 10000));
}

}  // namespace
}  // namespace zantor::e2e

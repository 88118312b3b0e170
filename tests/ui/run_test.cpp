// Run: the work file, the encoder's command line, the start and the watch
// that the timer's ticks drive.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "tests/ui/window_fixture.h"
#include "tools/avi_writer.h"

namespace zantor::ui::testing {
namespace {

using zantor::testing::Exists;
using zantor::testing::ReadBytes;
using zantor::testing::WriteBytes;

// How the encoder, running under Wine, names a file of this system.
std::string WinePath(std::string path) {
  // The whole path is turned before the drive is put in front: "/tmp/w/temp-jobs/job-1.jobs"
  // becomes "Z:\tmp\w\temp-jobs\job-1.jobs". The parameter is a copy, so the caller's string keeps
  // its slashes.
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

// The tests click the run button, read what the fake launcher recorded, and mostly call
// Timer1Timer themselves in place of a tick. Ending a watch takes two steps in this order: the
// launcher marks its processes as finished, then a tick lets the form find that out. A tick
// without the first step leaves the status at "wait.".
class RunTest : public WindowTest {
 protected:
  // The command line that starts the encoder on job 1 of a Run whose work
  // files are `work`.jobs and `work`-jobs.
  std::string CommandLine(const std::string& work = "temp") const {
    // Nothing is quoted here, so the helper fits only while the test's folder holds no blank. For
    // the quoted form, QuotesOnlyThePathsThatHoldABlank builds its expected text itself.
    return "C:\\vdm\\VirtualDubMod.exe /x /s" +
           WinePath(dir / (work + "-jobs/job-1.jobs"));
  }
  void Run() { Click(Form().btnRun); }
  // Every encoder ends as soon as it is started, until the watch ends.
  void EndTheWatch() {
    // One round is not enough when jobs are waiting, since a tick that finds an encoder finished
    // can start the next one, which must be finished in its turn. The limit of 100 keeps a watch
    // that never ends from hanging the test.
    for (int tick = 0; tick < 100 && Form().Timer1->isActive(); ++tick) {
      launcher.FinishAll();
      Form().Timer1Timer();
    }
  }
};

TEST_F(RunTest, WritesTheWorkFileStartsTheEncoderAndShowsItsCommandLine) {
  TForm1& form = Form();
  FillInputs({"/cap/a.mpg", "/cap/b.mpg"});
  // The answer has to be queued before the click that opens the dialog. The saved list then serves
  // as the reference for the work file, so the test needs no copy of its contents.
  dialogs.save_answers.push_back(QString::fromStdString(dir / "saved.jobs"));
  Click(form.btnSave);

  Run();
  EXPECT_EQ(ReadBytes(dir / "temp.jobs"), ReadBytes(dir / "saved.jobs"));
  // Two inputs, yet a single start: the list holds both jobs, but one encoder works at first, on
  // job 1.
  EXPECT_EQ(launcher.started, std::vector<std::string>{CommandLine()});
  EXPECT_EQ(StatusText(form), QString::fromStdString(CommandLine()));
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_EQ(form.Timer1->interval(), 3000);
  EXPECT_TRUE(dialogs.Shown().empty());
}

// Outputs already complete: the question, and each answer.
TEST_F(RunTest, AsksWhetherToLeaveOutTheJobsWhoseOutputsAreComplete) {
  TForm1& form = Form();
  std::filesystem::create_directories(dir / "out");
  // With prefix "ep" and numbering from 1, this is the output of the second input, b.mpg, which
  // makes it 1 of 3.
  WriteBytes(dir / "out/ep2.avi", tools::StandInAvi("done"));
  FillInputs({"/cap/a.mpg", "/cap/b.mpg", "/cap/c.mpg"});
  Type(form.edtOutputdir, QString::fromStdString(dir / "out"));
  const QString question = QStringLiteral(
      "1 of 3 outputs already exist as complete files. Run only the other "
      "jobs?");

  // The three Runs below take these in order: the first is given up, the second does every job
  // again, the third leaves out the finished one.
  dialogs.answers = {Dialogs::Answer::kCancel, Dialogs::Answer::kNo,
                     Dialogs::Answer::kYes};
  Run();
  // Cancel comes before any effect: neither a work file nor an encoder nor a watch is left behind.
  EXPECT_FALSE(Exists(dir / "temp.jobs"));
  EXPECT_TRUE(launcher.started.empty());
  EXPECT_FALSE(form.Timer1->isActive());

  Run();
  // A search with rfind from position 0 can match only at the very start, so this checks the first
  // line of the file and not just that the text occurs.
  EXPECT_EQ(ReadBytes(dir / "temp.jobs").rfind("// $numjobs 3\r\n", 0), 0u);
  EXPECT_EQ(launcher.started.size(), 1u);
  // That Run ends before the next.
  EndTheWatch();
  // The answer No encodes the finished output again too: one start at the click and two more from
  // the ticks.
  EXPECT_EQ(launcher.started.size(), 3u);

  Run();
  const std::string list = ReadBytes(dir / "temp.jobs");
  // The count in the header stays 3 although one job is left out, and the outputs are not
  // renumbered: c.mpg still goes to ep3.avi, not to ep2.avi. Closing that gap would send the third
  // input to the file that is already complete.
  EXPECT_EQ(list.rfind("// $numjobs 3\r\n", 0), 0u) << list;
  EXPECT_EQ(list.find("b.mpg"), std::string::npos) << list;
  EXPECT_NE(list.find("ep1.avi"), std::string::npos) << list;
  EXPECT_NE(list.find("ep3.avi"), std::string::npos) << list;
  // The launcher counts over the whole test: 3 starts from the second Run and the first start of
  // this one.
  EXPECT_EQ(launcher.started.size(), 4u);
  EXPECT_EQ(dialogs.questions, std::vector<QString>(3, question));
}

// Each case has a program folder and settings of its own, so the two paths in the command line can
// hold a blank independently of each other.
TEST_F(RunTest, QuotesOnlyThePathsThatHoldABlank) {
  struct Case {
    const char* what;
    const char* settings;
    // The final slash is needed, because the names below are appended to the folder as plain text.
    const char* folder;  // the program folder, below the test's folder
    const char* program;
    bool quoted_work_file;
  };
  // The expected program is vdmdir, one backslash and the file name, joined without tidying. An
  // absent vdmdir therefore leaves a leading backslash, and one that already ends in a backslash
  // gives two. A blank puts quotes round the path that holds it and leaves the other path bare.
  const Case cases[] = {
      {"no blank", "vdmdir=C:\\vdm", "plain/", "C:\\vdm\\VirtualDubMod.exe",
       false},
      {"a blank in the program folder", "vdmdir=C:\\vdm", "my app/",
       "C:\\vdm\\VirtualDubMod.exe", true},
      {"a blank in vdmdir", "vdmdir=C:\\Program Files\\vdm", "plain/",
       "\"C:\\Program Files\\vdm\\VirtualDubMod.exe\"", false},
      {"no vdmdir", "endwav=end.wav", "plain/", "\\VirtualDubMod.exe", false},
      {"vdmdir with a final backslash", "vdmdir=C:\\vdm\\", "plain/",
       "C:\\vdm\\\\VirtualDubMod.exe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir / c.folder;
    std::filesystem::create_directories(folder + "job");
    // The settings and the template must be in place before the window is built, since building it
    // reads the settings and fails without the file.
    WriteBytes(folder + "zantor.ini", c.settings);
    WriteBytes(folder + "job/t.job", kTemplate);
    // A new launcher for each case keeps its list to one start. The dialogs are shared, so the
    // check after the loop covers all the cases together.
    FakeLauncher encoder;
    TForm1 form(AppContext{folder + "zantor"}, dialogs, encoder, window_titles,
                sound_player, power);
    FillInputs(form);

    Click(form.btnRun);
    const std::string job_file = WinePath(folder + "temp-jobs/job-1.jobs");
    const std::string expected =
        std::string(c.program) + " /x /s" +
        (c.quoted_work_file ? "\"" + job_file + "\"" : job_file);
    EXPECT_EQ(encoder.started, std::vector<std::string>{expected});
    EXPECT_EQ(StatusText(form), QString::fromStdString(expected));
    EXPECT_TRUE(Exists(folder + "temp.jobs"));
  }
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(RunTest, EachTickWaitsWhileTheEncoderWorksAndThenCompletesWithTheSound) {
  struct Case {
    const char* what;
    std::vector<std::string> titles;
    bool process_running;
    bool busy;
  };
  // Two signs keep the watch waiting, and either is enough: a window title that contains the word
  // in exactly this case, or a started process that still runs. The title need not belong to an
  // encoder, as the last case shows, while "virtualdubmod" does not count.
  const Case cases[] = {
      {"an encoder window",
       {"job 1 - VirtualDubMod 1.5", "editor"},
       false,
       true},
      {"the word in another case only",
       {"virtualdubmod", "VIRTUALDUBMOD"},
       false,
       false},
      {"no window with the word", {"editor", ""}, false, false},
      {"a started encoder without its window yet", {}, true, true},
      {"the word in some other window", {"VirtualDubMod docs"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingSound sound;
    FakeWindowTitles titles;
    FakeLauncher encoder;
    TForm1 form(Context(), dialogs, encoder, titles, sound, power);
    FillInputs(form);
    Click(form.btnRun);
    // The Run has just started a process, which the fake keeps running. Unless the case is about
    // that process, it is finished here so that the titles alone decide.
    if (!c.process_running) encoder.FinishAll();
    titles.titles = c.titles;

    // A single tick is enough to settle either outcome, so the timer's real interval plays no
    // part.
    form.Timer1Timer();
    if (c.busy) {
      EXPECT_EQ(StatusText(form), QStringLiteral("wait."));
      EXPECT_TRUE(form.Timer1->isActive());
      EXPECT_TRUE(sound.played.empty());
    } else {
      EXPECT_EQ(StatusText(form), QStringLiteral("complete."));
      EXPECT_FALSE(form.Timer1->isActive());
      EXPECT_EQ(sound.played, std::vector<std::string>{dir / "sound/end.wav"});
    }
  }
}

TEST_F(RunTest, TheWatchEndsOnlyWhenTheWindowIsGoneAndTheEncoderHasEnded) {
  TForm1& form = Form();
  FillInputs();
  Run();
  window_titles.titles = {"VirtualDubMod"};
  form.Timer1Timer();
  EXPECT_EQ(StatusText(form), QStringLiteral("wait."));

  // The window has gone but the process has not been finished, so the second sign alone must hold
  // the watch.
  window_titles.titles.clear();
  form.Timer1Timer();
  EXPECT_EQ(StatusText(form), QStringLiteral("wait."));

  launcher.FinishAll();
  form.Timer1Timer();
  EXPECT_EQ(StatusText(form), QStringLiteral("complete."));
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_EQ(sound_player.played,
            std::vector<std::string>{dir / "sound/end.wav"});
}

TEST_F(RunTest, ARunDuringAWatchJoinsItOnItsSchedule) {
  TForm1& form = Form();
  FillInputs();
  Run();
  // Starting a running QTimer again stops it and registers a new one, which normally has another
  // id. The same id after the second Run thus shows that the schedule was not begun afresh.
  const int watch = form.Timer1->timerId();
  // A marker in place of the real list: if it is still there after the later Runs, they did not
  // write to the first Run's file.
  WriteBytes(dir / "temp.jobs", "the first Run's");
  // The same outputs as the running batch's are refused, and nothing
  // starts.
  Run();
  EXPECT_EQ(dialogs.check_messages,
            std::vector<QString>{
                QStringLiteral("same output twice: E:\\out\\ep1.avi")});
  EXPECT_EQ(launcher.started.size(), 1u);
  // Other outputs: the Run joins the watch, with a work file of its own,
  // since the first encoder may not have read its own yet.
  Type(form.edtPrefix, QStringLiteral("second"));
  Run();
  EXPECT_EQ(form.Timer1->timerId(), watch);
  EXPECT_EQ(launcher.started.size(), 2u);
  EXPECT_EQ(ReadBytes(dir / "temp.jobs"), "the first Run's");
  EXPECT_NE(ReadBytes(dir / "temp2.jobs").find("second1.avi"),
            std::string::npos);
  // The second work file brings its own folder, temp2-jobs, where the job numbers begin at 1
  // again.
  EXPECT_EQ(launcher.started[1], CommandLine("temp2"));

  // Only the first Run's encoder ends here. The second one still works, and the shared watch must
  // wait for both.
  launcher.running[FakeLauncher::kFirstProcess] = false;
  form.Timer1Timer();
  EXPECT_EQ(StatusText(form), QStringLiteral("wait."));
  EndTheWatch();
  EXPECT_EQ(StatusText(form), QStringLiteral("complete."));
  // Two Runs, one watch, and so one sound at its end.
  EXPECT_EQ(sound_player.played.size(), 1u);
}

TEST_F(RunTest, AStartThatFailsIsShownAndStartsNoWatch) {
  TForm1& form = Form();
  FillInputs();
  // Saving first gives the status bar a text of its own, "saved.", so that the check below can
  // tell an untouched status from an empty one.
  dialogs.save_answers.push_back(QString::fromStdString(dir / "a.jobs"));
  Click(form.btnSave);
  launcher.start_failure = "No such file or directory";

  Run();
  EXPECT_EQ(dialogs.errors, std::vector<QString>{QString::fromStdString(
                                "Cannot start \"" + CommandLine() +
                                "\": No such file or directory")});
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_EQ(StatusText(form), QStringLiteral("saved."));
  EXPECT_TRUE(sound_player.played.empty());
}

TEST_F(RunTest, AStartThatFailsDuringAWatchLeavesTheWatchRunning) {
  TForm1& form = Form();
  FillInputs();
  Run();
  const int watch = form.Timer1->timerId();
  const QString status = StatusText(form);
  // Set after the first Run, so that its start succeeds and only the second one fails.
  launcher.start_failure = "no such program";

  // Another prefix is needed to get as far as the start: with the same outputs the Run would be
  // refused before that.
  Type(form.edtPrefix, QStringLiteral("second"));
  Run();
  EXPECT_EQ(dialogs.errors.size(), 1u);
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_EQ(form.Timer1->timerId(), watch);
  EXPECT_EQ(StatusText(form), status);
  EXPECT_EQ(launcher.started.size(), 1u);
}

TEST_F(RunTest, AJobListThatFailsStartsNothing) {
  TForm1& form = Form();
  FillInputs();
  // The start number is turned into a number while the list is built, so the Run fails before it
  // writes a work file or starts an encoder.
  Type(form.edtCnt, QStringLiteral("x"));
  Run();
  // An assertion that stops the test, because the next line reads the first element.
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_TRUE(dialogs.errors[0].contains(QStringLiteral("'x'")));
  EXPECT_TRUE(launcher.started.empty());
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_FALSE(Exists(dir / "temp.jobs"));
  EXPECT_EQ(StatusText(form), QString());
}

TEST_F(RunTest, WithoutASoundSettingTheProgramFolderIsPlayed) {
  // Replaces the settings before Form() builds the window. With no sound named, nothing is
  // appended to the program folder, and the player is handed the folder itself.
  WriteBytes(dir / "zantor.ini", "vdmdir=C:\\vdm\r\n");
  TForm1& form = Form();
  FillInputs();
  Run();
  launcher.FinishAll();
  form.Timer1Timer();
  EXPECT_EQ(sound_player.played, std::vector<std::string>{dir.path()});
}

TEST_F(RunTest, TheTimerDrivesTheWatch) {
  TForm1& form = Form();
  FillInputs();
  Run();
  // Finished beforehand, so that the first tick from the real timer can complete the watch.
  launcher.FinishAll();
  // Only the wiring is under test here, not the interval.
  form.Timer1->setInterval(1);
  // The wait runs the event loop, without which the timer could not fire. It ends as soon as the
  // status changes and gives up after 10 seconds.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return StatusText(form) == QStringLiteral("complete."); }, 10000));
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_EQ(sound_player.played.size(), 1u);
}

}  // namespace
}  // namespace zantor::ui::testing

// The input checks in front of Save and Run, and the Save command.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "tests/ui/window_fixture.h"

namespace zantor::ui::testing {
namespace {

using zantor::testing::Exists;
using zantor::testing::FolderNames;
using zantor::testing::ReadBytes;
using zantor::testing::WriteBytes;

// The tests press save or run and compare the files written, the boxes recorded and the status
// text. Those that use Form() share one window and its dialogs, so queued answers and recorded
// boxes add up through the test. The table tests build a window, dialogs and launcher for each
// case, so their counts begin at zero, but the test folder stays the same and its files must be
// put back between cases.
class SaveTest : public WindowTest {
 protected:
  QString Path(const char* name) const {
    return QString::fromStdString(dir / name);
  }
};

// The job list for t.job, inputs /cap/a.mpg and /cap/b.mpg, output folder
// E:\out, prefix ep, numbered from 1.
constexpr char kTwoJobs[] =
    "// $numjobs 2\r\n"
    "job \"Job 1\"\r\n"
    "in=/cap/a.mpg out=E:\\out\\ep1.avi\r\n"
    "open(\"/cap/a.mpg\") save(\"E:\\\\out\\\\ep1.avi\")\r\n"
    "\r\n"
    "job \"Job 2\"\r\n"
    "in=/cap/b.mpg out=E:\\out\\ep2.avi\r\n"
    "open(\"/cap/b.mpg\") save(\"E:\\\\out\\\\ep2.avi\")\r\n"
    "\r\n"
    "// $done\r\n";

TEST_F(SaveTest, ChecksStopSaveAndRunAtTheFirstMissingInput) {
  struct Case {
    const char* what;
    const char* chosen_template;  // "" leaves the box without a choice
    const char* output_dir;
    bool files;
    const char* message;  // nullptr: the checks pass
  };
  // The order of the checks shows where several things are missing: the template comes first, then
  // the output folder, then the files, and one message is shown rather than three. The output
  // folder is not trimmed, so a single blank passes its check and the missing files are reported
  // instead.
  const Case cases[] = {
      {"nothing given", "", "", false, "select template"},
      {"no template", "", "E:\\out", true, "select template"},
      {"no output folder", "t.job", "", false, "output dir is blank"},
      {"no output folder, with files", "t.job", "", true,
       "output dir is blank"},
      {"no files", "t.job", "E:\\out", false, "no files"},
      {"a blank output folder, no files", "t.job", " ", false, "no files"},
      {"a blank output folder is a folder", "t.job", " ", true, nullptr},
  };
  // Both buttons go through the same checks, so the seven cases run twice, in fourteen windows.
  for (const char* button : {"btnSave", "btnRun"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(button) + ": " + c.what);
      RecordingDialogs boxes;
      FakeLauncher encoder;
      TForm1 form(Context(), boxes, encoder, window_titles, sound_player,
                  power);
      // An empty name leaves the box at its initial state, in which nothing is chosen.
      if (*c.chosen_template) {
        ChooseTemplate(form, QString::fromLatin1(c.chosen_template));
      }
      Type(form.edtOutputdir, QString::fromLatin1(c.output_dir));
      if (c.files) {
        // The drop goes to the list's viewport, the inner widget of a Qt scroll area that receives
        // drag and drop.
        ASSERT_TRUE(Drop(form.lstFiles->viewport(), FileUrls({"/cap/a.mpg"})));
      }

      Click(form.findChild<QPushButton*>(QString::fromLatin1(button)));

      const bool passed = c.message == nullptr;
      if (passed) {
        EXPECT_TRUE(boxes.check_messages.empty());
      } else {
        EXPECT_EQ(boxes.check_messages,
                  std::vector<QString>{QString::fromLatin1(c.message)});
        EXPECT_EQ(StatusText(form), QString());
      }
      EXPECT_TRUE(boxes.errors.empty());
      const bool save = std::string(button) == "btnSave";
      // A passed check shows in a different place for each button: Save opens its dialog, while
      // Run starts an encoder, writes the work file and starts the timer. A failed check must
      // leave all of these untouched.
      EXPECT_EQ(boxes.save_opened_with.size(), passed && save ? 1u : 0u);
      EXPECT_EQ(encoder.started.size(), passed && !save ? 1u : 0u);
      EXPECT_EQ(Exists(dir / "temp.jobs"), passed && !save);
      EXPECT_EQ(form.Timer1->isActive(), passed && !save);
      // The work file outlives the window that wrote it, and would make the check for its absence
      // fail in a later case. Removing a file that is not there is no error.
      std::filesystem::remove(dir / "temp.jobs");
    }
  }
}

TEST_F(SaveTest, WritesTheJobListWhereTheUserChoseAndSaysSaved) {
  TForm1& form = Form();
  FillInputs({"/cap/a.mpg", "/cap/b.mpg"});
  // Two different names, so that the second opening of the dialog can be seen to offer the first
  // answer.
  dialogs.save_answers = {Path("first.jobs"), Path("second.jobs")};

  Click(form.btnSave);
  EXPECT_EQ(ReadBytes(dir / "first.jobs"), kTwoJobs);
  EXPECT_EQ(StatusText(form), QStringLiteral("saved."));
  EXPECT_FALSE(Exists(dir / "temp.jobs"));

  // The dialog opens with the name chosen last time; the inputs stay.
  Click(form.btnSave);
  EXPECT_EQ(dialogs.save_opened_with,
            (std::vector<QString>{QString(), Path("first.jobs")}));
  // The bytes equal those of the first file, so saving does not move the start number on: the
  // second list begins with ep1.avi again.
  EXPECT_EQ(ReadBytes(dir / "second.jobs"), kTwoJobs);
  EXPECT_EQ(form.lstFiles->count(), 2);
  EXPECT_TRUE(dialogs.Shown().empty());
}

#ifndef _WIN32  // dropped names in the locale's UTF-8, converted for Wine
// With a successor of the encoder configured, Save and Run write its file
// calls' names in UTF-8 and the rest in the encoder's code page.
TEST_F(SaveTest, SaveAndRunWriteASuccessorsFileCallsInUtf8) {
  // Written before Form() builds the window, so that it starts with this encoder and code page.
  WriteBytes(dir / "zantor.ini",
             "vdmdir=C:\\vd\r\nencoder=VirtualDub64.exe\r\n"
             "codepage=1252\r\n");
  TForm1& form = Form();
  // The two bytes C3 A9 are é in UTF-8. In code page 1252 the same letter is the single byte E9,
  // so the expected texts show which encoding each name went through.
  FillInputs({"/cap/caf\xC3\xA9.mpg"});
  dialogs.save_answers = {Path("saved.jobs"), Path("saved.jobs")};
  Click(form.btnSave);
  EXPECT_EQ(ReadBytes(dir / "saved.jobs"),
            "// $numjobs 1\r\n"
            "job \"Job 1\"\r\n"
            "in=/cap/caf\xE9.mpg out=E:\\out\\ep1.avi\r\n"
            "open(\"/cap/caf\xE9.mpg\") save(\"E:\\\\out\\\\ep1.avi\")\r\n"
            "\r\n"
            "// $done\r\n")
      << "a template without the successors' calls keeps the code page";

  // The template changes while the window is open and the next Save already uses it, so the
  // template is read for each list and not kept from the choice.
  WriteBytes(dir / "job/t.job",
             "// $input \"%openfile1%\"\r\n"
             "VirtualDub.Open(\"%openfile2%\",\"\",0);\r\n"
             "VirtualDub.SaveAVI(\"%savefile2%\");\r\n");
  // The box starts checked, so this click turns the sequence off. Outputs are then named after the
  // inputs: prefix "ep" and café.mpg give epcafé.mpg where the numbered name was ep1.avi.
  form.cbSeq->click();
  Click(form.btnSave);
  // The same input name appears in both encodings in one file: E9 in the $input line, C3 A9 in the
  // Open and SaveAVI calls.
  const std::string expected =
      "// $numjobs 1\r\n"
      "// $input \"/cap/caf\xE9.mpg\"\r\n"
      "VirtualDub.Open(\"/cap/caf\xC3\xA9.mpg\",\"\",0);\r\n"
      "VirtualDub.SaveAVI(\"E:\\\\out\\\\epcaf\xC3\xA9.mpg\");\r\n"
      "\r\n"
      "// $done\r\n";
  EXPECT_EQ(ReadBytes(dir / "saved.jobs"), expected);

  Click(form.btnRun);
  EXPECT_EQ(ReadBytes(dir / "temp.jobs"), expected);
  ASSERT_EQ(launcher.started.size(), 1u);
  // Checks the beginning only: the configured program name has taken the default's place, and the
  // work file's path follows.
  EXPECT_EQ(launcher.started[0].rfind("C:\\vd\\VirtualDub64.exe /x /s", 0), 0u)
      << launcher.started[0];
  EXPECT_TRUE(dialogs.Shown().empty());
}
#endif

TEST_F(SaveTest, ACancelledSaveWritesNothingAndKeepsTheStatusAndTheName) {
  TForm1& form = Form();
  FillInputs();
  // One name and then two cancelled dialogs; std::nullopt stands for a dialog closed without a
  // choice.
  dialogs.save_answers = {Path("first.jobs"), std::nullopt, std::nullopt};
  Click(form.btnSave);
  // The Run puts another text in the status bar after "saved.", so a Save that wrongly reported
  // success would be noticed.
  Click(form.btnRun);
  const QString status = StatusText(form);
  ASSERT_FALSE(status.isEmpty());
  // Taken after the Run, because the Run itself adds files to the folder.
  const std::vector<std::string> files = FolderNames(dir.path());

  Click(form.btnSave);
  // Cancelling twice matters: the third opening still offers first.jobs, so the first cancel did
  // not clear the remembered name.
  Click(form.btnSave);
  EXPECT_EQ(StatusText(form), status);
  EXPECT_EQ(FolderNames(dir.path()), files);
  EXPECT_EQ(dialogs.save_opened_with,
            (std::vector<QString>{QString(), Path("first.jobs"),
                                  Path("first.jobs")}));
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(SaveTest, AFailedJobListIsShownAndLeavesTheFileAndTheStatusAsTheyWere) {
  struct Case {
    const char* what;
    // Breaks one thing in a window that worked a moment before, so the failure can come from
    // nothing else.
    std::function<void(TForm1&)> spoil;
    const char* destination;
    std::string error;  // a part of the error's message
  };
  const Case cases[] = {
      {"a start number that is no number",
       [](TForm1& form) { Type(form.edtCnt, QStringLiteral("1x")); },
       "old.jobs", "'1x'"},
      {"an empty start number",
       [](TForm1& form) { Type(form.edtCnt, QString()); }, "old.jobs", "''"},
      {"a template that has gone",
       [this](TForm1&) { std::filesystem::remove(dir / "job/t.job"); },
       "old.jobs", dir / "job/t.job"},
      {"a folder that does not exist", [](TForm1&) {}, "missing/new.jobs",
       dir / "missing/new.jobs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The third case removes the template, and the rest need it again. The old list is renewed as
    // well, so that an overwritten file cannot go unnoticed.
    WriteBytes(dir / "job/t.job", kTemplate);
    WriteBytes(dir / "old.jobs", "old");
    RecordingDialogs boxes;
    FakeLauncher encoder;
    TForm1 form(Context(), boxes, encoder, window_titles, sound_player, power);
    FillInputs(form);
    // A Run that succeeds first gives a status text to compare with. It must come before the
    // spoiling, or it would fail for the same reason as the Save.
    Click(form.btnRun);
    const QString status = StatusText(form);
    ASSERT_FALSE(status.isEmpty());

    c.spoil(form);
    boxes.save_answers.push_back(Path(c.destination));
    Click(form.btnSave);

    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_TRUE(boxes.errors[0].contains(QString::fromStdString(c.error)))
        << boxes.errors[0].toStdString();
    EXPECT_EQ(StatusText(form), status);
    EXPECT_EQ(ReadBytes(dir / "old.jobs"), "old");
    // The missing folder must not be created on the way to the error.
    EXPECT_FALSE(Exists(dir / "missing"));
    // The full listing also catches a partly written or temporary file left beside the
    // destination. The entries that begin with "temp" come from the Run above.
    EXPECT_EQ(
        FolderNames(dir.path()),
        (std::vector<std::string>{"job", "old.jobs", "temp-jobs", "temp.jobs",
                                  "temp.lock", "zantor.ini"}));
  }
}

TEST_F(SaveTest, TheWindowStaysUsableAfterAFailedSave) {
  TForm1& form = Form();
  FillInputs({"/cap/a.mpg", "/cap/b.mpg"});
  Type(form.edtCnt, QStringLiteral("one"));
  // Both answers name the same file, so the test does not depend on whether the failing Save takes
  // one.
  dialogs.save_answers = {Path("a.jobs"), Path("a.jobs")};
  Click(form.btnSave);
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_NE(StatusText(form), QStringLiteral("saved."));

  Type(form.edtCnt, QStringLiteral("1"));
  Click(form.btnSave);
  // Still the one error from the first attempt: the count runs on, so the second Save added none.
  EXPECT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(ReadBytes(dir / "a.jobs"), kTwoJobs);
  EXPECT_EQ(StatusText(form), QStringLiteral("saved."));
}

}  // namespace
}  // namespace zantor::ui::testing

// The checks on the output names in front of Save and Run: a job that would
// write over another job's output or over an input stops both with a check
// box that names the output.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <string>
#include <vector>

#include "tests/ui/window_fixture.h"

namespace zantor::ui::testing {
namespace {

using zantor::testing::Exists;
using zantor::testing::FolderNames;
using zantor::testing::ReadBytes;
using zantor::testing::WriteBytes;

// A window fixture whose settings file is fixed before a test body runs, with a helper that names
// files in the test's own folder, used to answer the save dialog.
class OutputNamesTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A fixed code page for the encoder, whatever the locale: é has a place
    // in it.
    WriteBytes(dir / "zantor.ini",
               "vdmdir=C:\\vdm\r\nendwav=sound/end.wav\r\ncodepage=1252\r\n");
  }

  QString Path(const char* name) const {
    return QString::fromStdString(dir / name);
  }
};

// Each round fills a window of its own, presses one button and expects a single check box and no
// other effect. Seven cases under two buttons make 14 rounds.
TEST_F(OutputNamesTest, AnOutputTwiceOrOverAnInputStopsSaveAndRun) {
  struct Case {
    const char* what;
    bool sequence;
    const char* start_number;
    const char* output_dir;
    const char* prefix;
    std::vector<std::string> inputs;
    // The whole text of the check box. It spells the output as it was put together: folder,
    // backslash, prefix, name. The folder "/cap" thus gives "/cap\a.mpg", which still counts as
    // the input "/cap/a.mpg".
    QString message;
  };
  // In the numbered case the count starts at 7, so the first input becomes ep7.avi and the second
  // ep8.avi, which is the first input's own path. In the case with three inputs the third, A.MPG,
  // meets the first, a.mpg, and the message takes the later spelling.
  const Case cases[] = {
      {"one name from two folders",
       false,
       "1",
       "E:\\out",
       "ep",
       {"/cap1/a.mpg", "/cap2/a.mpg"},
       QStringLiteral("same output twice: E:\\out\\epa.mpg")},
      {"names that differ only in letter case",
       false,
       "1",
       "E:\\out",
       "ep",
       {"/cap1/a.mpg", "/cap2/A.MPG"},
       QStringLiteral("same output twice: E:\\out\\epA.MPG")},
      {"the inputs' folder and no prefix",
       false,
       "1",
       "/cap",
       "",
       {"/cap/a.mpg"},
       QStringLiteral("output would replace input: /cap\\a.mpg")},
      {"a numbered output over another input",
       true,
       "7",
       "/cap",
       "ep",
       {"/cap/ep8.avi", "/cap/x.mpg"},
       QStringLiteral("output would replace input: /cap\\ep8.avi")},
      {"beside their inputs, under their own names",
       false,
       "1",
       "%inputdir%",
       "",
       {"/cap/a.mpg"},
       QStringLiteral("output would replace input: /cap\\a.mpg")},
      {"two names of one output beside their inputs",
       false,
       "1",
       "%inputdir%\\out",
       "",
       {"/cap/a.mpg", "/cap/b.mpg", "/cap/A.MPG"},
       QStringLiteral("same output twice: /cap\\out\\A.MPG")},
      {"a name beyond ASCII, shown as it was dropped",
       false,
       "1",
       "E:\\out",
       "",
       {"/1/caf\xC3\xA9.mpg", "/2/caf\xC3\xA9.mpg"},
       QStringLiteral("same output twice: E:\\out\\caf\u00e9.mpg")},
  };
  for (const char* button : {"btnSave", "btnRun"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(button) + ": " + c.what);
      // New dialogs and a new launcher for every round, so that the exact contents checked below
      // owe nothing to the round before.
      RecordingDialogs boxes;
      FakeLauncher encoder;
      TForm1 form(Context(), boxes, encoder, window_titles, sound_player,
                  power);
      ui::testing::FillInputs(form, QStringLiteral("t.job"),
                              QString::fromLatin1(c.output_dir),
                              QString::fromLatin1(c.prefix), c.inputs);
      // The number goes in before the box is set, because unticking the box disables this edit.
      Type(form.edtCnt, QString::fromLatin1(c.start_number));
      form.cbSeq->setChecked(c.sequence);
      // An answer is ready, so a Save that got past the check would have a name to write to, and
      // out.jobs would turn up in the folder listing below.
      boxes.save_answers.push_back(Path("out.jobs"));
      StatusLog status(form.StatusBar1);

      Click(form.findChild<QPushButton*>(QString::fromLatin1(button)));

      EXPECT_EQ(boxes.check_messages, std::vector<QString>{c.message});
      EXPECT_TRUE(boxes.errors.empty());
      // The check comes before the user is asked for a file name, so no save dialog has opened.
      EXPECT_TRUE(boxes.save_opened_with.empty());
      EXPECT_TRUE(encoder.started.empty());
      EXPECT_FALSE(form.Timer1->isActive());
      EXPECT_TRUE(status.texts().empty());
      EXPECT_EQ(FolderNames(dir.path()),
                (std::vector<std::string>{"job", "zantor.ini"}));
    }
  }
}

// "%inputdir%" in the output folder: the job list names each output in the
// folder of its input; Save makes no folder.
TEST_F(OutputNamesTest, InputDirNamesEachOutputInItsInputsFolder) {
  TForm1& form = Form();
  ui::testing::FillInputs(form, QStringLiteral("t.job"),
                          QStringLiteral("%inputdir%\\enc"),
                          QStringLiteral("ep"), {"/cap1/a.mpg", "/cap2/a.mpg"});
  form.cbSeq->setChecked(false);
  dialogs.save_answers = {Path("beside.jobs")};
  Click(form.btnSave);
  ASSERT_TRUE(dialogs.Shown().empty());
  const std::string list = ReadBytes(dir / "beside.jobs");
  // For /cap1/a.mpg the folder becomes /cap1\enc and the prefix makes the name epa.mpg. Both
  // outputs are called epa.mpg, but their folders differ, so the check lets them through.
  EXPECT_NE(list.find("in=/cap1/a.mpg out=/cap1\\enc\\epa.mpg"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("in=/cap2/a.mpg out=/cap2\\enc\\epa.mpg"),
            std::string::npos)
      << list;
  EXPECT_FALSE(Exists("/cap1"));
}

TEST_F(OutputNamesTest, NumberedNamesKeepTwoCapturesOfOneNameApart) {
  TForm1& form = Form();
  FillInputs({"/cap1/a.mpg", "/cap2/a.mpg"});
  dialogs.save_answers = {Path("numbered.jobs"), Path("named.jobs")};
  Click(form.btnSave);
  ASSERT_TRUE(dialogs.Shown().empty());
  // Numbering replaces the inputs' names: the second a.mpg becomes ep2.avi, so the two cannot
  // meet.
  EXPECT_NE(ReadBytes(dir / "numbered.jobs").find("out=E:\\out\\ep2.avi"),
            std::string::npos);
  ASSERT_EQ(StatusText(form), QStringLiteral("saved."));

  form.cbSeq->setChecked(false);
  Click(form.btnSave);
  EXPECT_EQ(dialogs.check_messages,
            std::vector<QString>{
                QStringLiteral("same output twice: E:\\out\\epa.mpg")});
  // This is still the text of the first Save; the refused one leaves the status line alone.
  EXPECT_EQ(StatusText(form), QStringLiteral("saved."));
  EXPECT_FALSE(Exists(dir / "named.jobs"));
  // Two clicks but one opening: the second Save stopped before its dialog, and its queued answer
  // was not used.
  EXPECT_EQ(dialogs.save_opened_with.size(), 1u);
}

}  // namespace
}  // namespace zantor::ui::testing

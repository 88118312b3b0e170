// The real boxes: their settings, answered from inside their own loop. A
// fallback timer closes any box the test did not answer, so a box nobody
// answers cannot hang the run.

#include "ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "tests/support/temp_dir.h"
#include "ui/window_font.h"

namespace zantor::ui::testing {
namespace {

using zantor::testing::WriteBytes;

// Answers the next modal box of kind `Box` once it is open.
template <typename Box>
class Answer {
 public:
  // Build this before the call that opens the box: that call blocks, and the box's own event loop
  // is what runs these timers. Both timers are members, so they stop when the Answer goes out of
  // scope.
  explicit Answer(std::function<void(Box&)> answer) {
    poll_.setInterval(10);
    QObject::connect(&poll_, &QTimer::timeout, [this, answer] {
      // The cast gives null for a modal box of another kind, and the polling then goes on until
      // the right kind is on top.
      auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      // Stopped before the answer runs, because an answer may open a nested event loop in which
      // this timer would fire again.
      poll_.stop();
      answered_ = true;
      answer(*box);
    });
    poll_.start();
    fallback_.setSingleShot(true);
    QObject::connect(&fallback_, &QTimer::timeout, [] {
      // Rejecting the top box brings up the one beneath it, so nested boxes close from the inside
      // out.
      while (auto* box =
                 qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        box->reject();
    });
    fallback_.start(15000);
  }
  // Set just before the answer runs: it tells that the box was found, not that every step of the
  // answer succeeded.
  bool answered() const { return answered_; }

 private:
  QTimer poll_;
  QTimer fallback_;
  bool answered_ = false;
};

// Types `name` into the dialog's file name box, as the user would. (The
// dialog's selectFile() leaves a focused box alone.)
void TypeName(QFileDialog& dialog, const QString& name) {
  // The object name that Qt's own file dialog gives its line edit.
  auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(box, nullptr);
  box->setText(name);
}

// The file dialog's accept() is protected; through QDialog it is the same
// virtual call that its OK button makes.
void Accept(QDialog& dialog) { dialog.accept(); }

// A button the box lacks fails here instead of being called through null; the box then stays open
// until something else closes it, at the latest the fallback timer.
void Click(QMessageBox& box, QMessageBox::StandardButton which) {
  QAbstractButton* button = box.button(which);
  ASSERT_NE(button, nullptr);
  button->click();
}

class DialogsTest : public zantor::testing::TempDirTest {
 protected:
  QString Path(const char* name) const {
    return QString::fromStdString(dir / name);
  }
  QtDialogs dialogs;
};

TEST_F(DialogsTest, TheSaveDialogAddsJobsToANameWithoutExtension) {
  Answer<QFileDialog> answer([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.objectName(), QStringLiteral("SaveDialog1"));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("jobs"));
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog.selectedFiles(), QStringList{Path("last.jobs")});
    // The typed path has no extension, so the default suffix turns "new" into "new.jobs".
    TypeName(dialog, Path("new"));
    Accept(dialog);
  });
  const std::optional<QString> chosen =
      dialogs.RunSaveDialog(nullptr, Path("last.jobs"));
  // The expectations in the lambda run only if the dialog appeared; without this check, a dialog
  // that never opened would skip them unnoticed.
  EXPECT_TRUE(answer.answered());
  EXPECT_EQ(chosen, Path("new.jobs"));
}

TEST_F(DialogsTest, TheSaveDialogAsksBeforeReplacingAFile) {
  WriteBytes(dir / "old.jobs", "old");
  // The dialog only returns a name and the test writes nothing in between, so old.jobs is still
  // there to ask about in the second round.
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replace" : "keep");
    bool asked = false;
    Answer<QFileDialog> answer([&](QFileDialog& dialog) {
      // Must be waiting before Accept is called: Accept does not return until the question, which
      // runs a loop of its own, has been answered.
      Answer<QMessageBox> question([&](QMessageBox& box) {
        asked = true;
        Click(box, replace ? QMessageBox::Yes : QMessageBox::No);
      });
      TypeName(dialog, Path("old.jobs"));
      Accept(dialog);
      // After No the file dialog stays open and would block RunSaveDialog, so it is cancelled and
      // gives nullopt. After Yes it has already closed.
      if (dialog.isVisible()) dialog.reject();
    });
    const std::optional<QString> chosen =
        dialogs.RunSaveDialog(nullptr, QString());
    EXPECT_TRUE(asked);
    if (replace) {
      EXPECT_EQ(chosen, Path("old.jobs"));
    } else {
      EXPECT_EQ(chosen, std::nullopt);
    }
  }
}

TEST_F(DialogsTest, TheOpenDialogTakesOnlyAnExistingFile) {
  WriteBytes(dir / "a.jobs", "a");
  bool refused = false;
  Answer<QFileDialog> answer([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.objectName(), QStringLiteral("OpenDialog1"));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog.defaultSuffix(), QString());
    {
      // The inner block ends this Answer before the second Accept, so it can serve only the
      // warning about the missing file.
      Answer<QMessageBox> warning([&](QMessageBox& box) {
        refused = true;
        box.accept();
      });
      TypeName(dialog, Path("missing.jobs"));
      Accept(dialog);
    }
    // The refusal must leave the dialog open, which lets the same run go on to name a file that
    // exists.
    EXPECT_TRUE(dialog.isVisible());
    TypeName(dialog, Path("a.jobs"));
    Accept(dialog);
  });
  const std::optional<QString> chosen =
      dialogs.RunOpenDialog(nullptr, QString());
  EXPECT_TRUE(refused);
  EXPECT_EQ(chosen, Path("a.jobs"));
}

TEST_F(DialogsTest, CancellingAFileDialogGivesNoName) {
  Answer<QFileDialog> answer([](QFileDialog& dialog) { dialog.reject(); });
  // The dialog opens with a name, so a cancel that handed back the opening name would show up
  // here.
  EXPECT_EQ(dialogs.RunOpenDialog(nullptr, Path("a.jobs")), std::nullopt);
  EXPECT_TRUE(answer.answered());
}

TEST_F(DialogsTest, TheMessageBoxesHaveTheirIconCaptionAndOneOkButton) {
  struct Case {
    const char* what;
    // Takes the base class, so each case calls through the interface that the window's code can
    // use.
    std::function<void(Dialogs&)> show;
    QMessageBox::Icon icon;
    const char* caption;
    const char* text;
  };
  const Case cases[] = {
      {"check message",
       [](Dialogs& d) {
         d.ShowCheckMessage(nullptr, QStringLiteral("no files"));
       },
       QMessageBox::Information, "check", "no files"},
      {"error box",
       [](Dialogs& d) {
         d.ShowError(nullptr, QStringLiteral("Cannot open file \"x\"."));
       },
       QMessageBox::Critical, "zantor", "Cannot open file \"x\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Answer<QMessageBox> answer([&](QMessageBox& box) {
      EXPECT_EQ(box.icon(), c.icon);
      EXPECT_EQ(box.windowTitle(), QString::fromLatin1(c.caption));
      EXPECT_EQ(box.text(), QString::fromLatin1(c.text));
      EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
      EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
      EXPECT_EQ(box.font(), WindowFont());
      // Closing the box is what lets the blocked show call below return.
      Click(box, QMessageBox::Ok);
    });
    c.show(dialogs);
    EXPECT_TRUE(answer.answered());
  }
}

}  // namespace
}  // namespace zantor::ui::testing

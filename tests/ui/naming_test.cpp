// The "clear" button and the sequence box.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "tests/ui/window_fixture.h"

namespace zantor::ui::testing {
namespace {

class NamingTest : public WindowTest {};

TEST_F(NamingTest,
       ClearEmptiesTheListAndTheStatusLineAndKeepsTheNamingControls) {
  TForm1& form = Form();
  FillInputs({"/cap/a.avi", "/cap/b.avi"});
  Type(form.edtCnt, QStringLiteral("7"));
  form.cbSeq->setChecked(false);
  dialogs.save_answers.push_back(QString::fromStdString(dir / "a.jobs"));
  Click(form.btnSave);
  ASSERT_EQ(StatusText(form), QStringLiteral("saved."));

  Click(form.btnClear);
  EXPECT_EQ(form.lstFiles->count(), 0);
  EXPECT_EQ(form.lblCnt->text(), QStringLiteral("0 file(s)"));
  EXPECT_EQ(StatusText(form), QString());
  EXPECT_EQ(form.edtOutputdir->text(), QStringLiteral("E:\\out"));
  EXPECT_EQ(form.edtPrefix->text(), QStringLiteral("ep"));
  EXPECT_EQ(form.edtCnt->text(), QStringLiteral("7"));
  EXPECT_FALSE(form.cbSeq->isChecked());
  EXPECT_FALSE(form.edtCnt->isEnabled());

  // Clearing an empty list changes nothing more.
  Click(form.btnClear);
  EXPECT_EQ(form.lstFiles->count(), 0);
  EXPECT_EQ(form.lblCnt->text(), QStringLiteral("0 file(s)"));
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(NamingTest, TheStartNumberIsEnabledExactlyWhileTheSequenceBoxIsTicked) {
  TForm1& form = Form();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Type(form.edtCnt, QStringLiteral("12"));

  QTest::mouseClick(form.cbSeq, Qt::LeftButton);
  EXPECT_FALSE(form.cbSeq->isChecked());
  EXPECT_FALSE(form.edtCnt->isEnabled());
  EXPECT_EQ(form.edtCnt->text(), QStringLiteral("12"));

  QTest::mouseClick(form.cbSeq, Qt::LeftButton);
  EXPECT_TRUE(form.cbSeq->isChecked());
  EXPECT_TRUE(form.edtCnt->isEnabled());

  // By keyboard too.
  form.cbSeq->setFocus();
  QTest::keyClick(form.cbSeq, Qt::Key_Space);
  EXPECT_FALSE(form.cbSeq->isChecked());
  EXPECT_FALSE(form.edtCnt->isEnabled());
  QTest::keyClick(form.cbSeq, Qt::Key_Space);
  EXPECT_TRUE(form.edtCnt->isEnabled());
  EXPECT_EQ(form.edtCnt->text(), QStringLiteral("12"));
}

// Unticked, the disabled start number is not read: whatever it holds, an
// empty box or no number at all, Save writes the list with jobs from 1, as
// the user cannot mend the box without ticking "sequence" again.
TEST_F(NamingTest, AnUntickedSequenceLeavesTheStartNumberUnread) {
  TForm1& form = Form();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  FillInputs({"/cap/a.avi", "/cap/b.avi"});
  for (const QString& start :
       {QString(), QStringLiteral("x"), QStringLiteral("7")}) {
    SCOPED_TRACE(start.toStdString());
    Type(form.edtCnt, start);
    form.cbSeq->setChecked(false);
    dialogs.save_answers.push_back(QString::fromStdString(dir / "a.jobs"));
    Click(form.btnSave);
    ASSERT_TRUE(dialogs.Shown().empty());
    EXPECT_EQ(StatusText(form), QStringLiteral("saved."));
    const std::string list = zantor::testing::ReadBytes(dir / "a.jobs");
    EXPECT_EQ(list.rfind("// $numjobs 2\r\njob \"Job 1\"\r\n", 0), 0u) << list;
    form.cbSeq->setChecked(true);
  }
  // Ticked, the box is read, and an empty one is refused as ever.
  Type(form.edtCnt, QString());
  dialogs.save_answers.push_back(QString::fromStdString(dir / "b.jobs"));
  Click(form.btnSave);
  EXPECT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_FALSE(zantor::testing::Exists(dir / "b.jobs"));
}

}  // namespace
}  // namespace zantor::ui::testing

// Dropped files: where they may land, what the list and its counter show,
// and that a name reaches the job list as the very bytes it had.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <filesystem>

#include "tests/support/scoped_env.h"
#include "tests/ui/window_fixture.h"

namespace zantor::ui::testing {
namespace {

using zantor::testing::ReadBytes;

class DropTest : public WindowTest {};

TEST_F(DropTest, AppendsEveryNameInTheOrderGivenAndCountsTheWholeList) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> drops;
    std::vector<std::string> list;
  };
  const std::string long_name = "/cap/" + std::string(300, 'n') + ".avi";
  const Case cases[] = {
      {"three, then two more",
       {{"/cap/c.avi", "/cap/a.avi", "/cap/b.avi"},
        {"/cap/e.avi", "/cap/d.avi"}},
       {"/cap/c.avi", "/cap/a.avi", "/cap/b.avi", "/cap/e.avi", "/cap/d.avi"}},
      {"one", {{"/cap/a.avi"}}, {"/cap/a.avi"}},
      {"the same file twice",
       {{"/cap/a.avi"}, {"/cap/a.avi"}},
       {"/cap/a.avi", "/cap/a.avi"}},
      {"a name of more than 255 bytes, kept whole", {{long_name}}, {long_name}},
      {"a Japanese name", {{"/cap/表\\示.avi"}}, {"/cap/表\\示.avi"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TForm1 form(Context(), dialogs, launcher, window_titles, sound_player,
                power);
    for (const auto& drop : c.drops)
      ASSERT_TRUE(Drop(form.lstFiles->viewport(), FileUrls(drop)));
    EXPECT_EQ(form.InputNames(), c.list);
    ASSERT_EQ(form.lstFiles->count(), static_cast<int>(c.list.size()));
    for (size_t i = 0; i < c.list.size(); ++i) {
      EXPECT_EQ(form.lstFiles->item(static_cast<int>(i))->text(),
                QString::fromUtf8(c.list[i].c_str()));
    }
    EXPECT_EQ(form.lblCnt->text(),
              QString::number(c.list.size()) + QStringLiteral(" file(s)"));
    EXPECT_EQ(form.lblCnt->size(), form.lblCnt->sizeHint());
  }
}

TEST_F(DropTest, AFolderGivesTheVideoFilesUnderItAndAFileIsTakenAsItIs) {
  for (const char* name : {"clips/ep10.avi", "clips/ep9.MPG", "clips/x.txt",
                           "clips/more/a.mkv", "notes.txt"}) {
    std::filesystem::create_directories(
        std::filesystem::path(dir / name).parent_path());
    zantor::testing::WriteBytes(dir / name, "x");
  }
  std::filesystem::create_directories(dir / "empty/inner");
  TForm1& form = Form();
  ASSERT_TRUE(Drop(form.lstFiles->viewport(),
                   FileUrls({dir / "notes.txt", dir / "clips"})));
  EXPECT_EQ(form.InputNames(),
            (std::vector<std::string>{dir / "notes.txt", dir / "clips/ep9.MPG",
                                      dir / "clips/ep10.avi",
                                      dir / "clips/more/a.mkv"}));
  EXPECT_EQ(form.lblCnt->text(), QStringLiteral("4 file(s)"));
  EXPECT_EQ(StatusText(form), QString());

  // A folder without such files adds nothing and says so.
  ASSERT_TRUE(Drop(form.cbSeq, FileUrls({dir / "empty"})));
  EXPECT_EQ(form.lstFiles->count(), 4);
  EXPECT_EQ(StatusText(form),
            QString::fromStdString("no video files in " + dir / "empty"));
}

TEST_F(DropTest, TheSettingInputTypesChoosesTheFilesOfAFolder) {
  zantor::testing::WriteBytes(dir / "zantor.ini",
                              "vdmdir=C:\\vdm\r\ninputtypes=mp4 TS\r\n");
  for (const char* name : {"v/a.avi", "v/b.mp4", "v/c.ts"}) {
    std::filesystem::create_directories(dir / "v");
    zantor::testing::WriteBytes(dir / name, "x");
  }
  ASSERT_TRUE(Drop(Form().lstFiles->viewport(), FileUrls({dir / "v"})));
  EXPECT_EQ(Form().InputNames(),
            (std::vector<std::string>{dir / "v/b.mp4", dir / "v/c.ts"}));
}

TEST_F(DropTest, FilesDroppedOnAnyControlGoToTheListAndNeverIntoAnEditBox) {
  const char* targets[] = {"lstFiles",    "edtOutputdir", "edtPrefix", "edtCnt",
                           "cmbTemplate", "btnSave",      "cbSeq",     "lblCnt",
                           "StatusBar1",  "MainMenu1"};
  TForm1& form = Form();
  std::vector<std::string> expected;
  for (const char* name : targets) {
    SCOPED_TRACE(name);
    auto* target = form.findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(target, nullptr);
    if (auto* list = qobject_cast<QListWidget*>(target))
      target = list->viewport();
    const std::string file = std::string("/cap/") + name + ".avi";
    Qt::DropAction action = Qt::IgnoreAction;
    EXPECT_TRUE(Drop(target, FileUrls({file}), &action));
    // Only the names are read: the source must not take the file away.
    EXPECT_EQ(action, Qt::CopyAction);
    expected.push_back(file);
    EXPECT_EQ(form.InputNames(), expected);
  }
  EXPECT_TRUE(Drop(&form, FileUrls({"/cap/window.avi"})));
  EXPECT_EQ(form.InputNames().size(), expected.size() + 1);
  EXPECT_EQ(form.edtOutputdir->text(), QString());
  EXPECT_EQ(form.edtPrefix->text(), QString());
  EXPECT_EQ(form.edtCnt->text(), QStringLiteral("1"));
  EXPECT_EQ(form.cmbTemplate->currentIndex(), -1);
}

TEST_F(DropTest, ADropWithoutLocalFilesAppendsNothingButRewritesTheCounter) {
  TForm1& form = Form();
  ASSERT_TRUE(Drop(form.lstFiles->viewport(), FileUrls({"/cap/a.avi"})));
  form.lblCnt->setText(QStringLiteral("stale"));
  Drop(form.lstFiles->viewport(),
       {QUrl(QStringLiteral("https://example.com/b.avi"))});
  EXPECT_EQ(form.InputNames(), std::vector<std::string>{"/cap/a.avi"});
  EXPECT_EQ(form.lblCnt->text(), QStringLiteral("1 file(s)"));
}

// A URL of this computer ("localhost") is a local file; a file on a share
// the desktop has mounted is taken by its mount's path; whatever else is left
// out, and the status line says which and why.
TEST_F(DropTest, URLsOtherThanPlainLocalFilesAreTakenOrNamedAsLeftOut) {
  // The desktop's mount of smb://server/videos, in a runtime folder of
  // the test's own.
  const std::string mount =
      dir / "run/gvfs/smb-share:server=server,share=videos";
  std::filesystem::create_directories(mount);
  const zantor::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", dir / "run");
  const std::string shared = mount + "/ep 1.avi";
  const struct {
    const char* what;
    const char* url;
    std::vector<std::string> names;
    const char* note;
  } cases[] = {
      {"this computer by name",
       "file://localhost/cap/a.avi",
       {"/cap/a.avi"},
       ""},
      {"a mounted share", "smb://Server/Videos/ep%201.avi", {shared}, ""},
      {"a share not mounted",
       "smb://other/share/b.avi",
       {},
       "left out smb://other/share/b.avi: its share is not mounted here"},
      {"a web address",
       "https://example.com/c.avi",
       {},
       "left out https://example.com/c.avi: no file on this computer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TForm1 form(Context(), dialogs, launcher, window_titles, sound_player,
                power);
    ASSERT_TRUE(
        Drop(form.lstFiles->viewport(), {QUrl(QString::fromUtf8(c.url))}));
    EXPECT_EQ(form.InputNames(), c.names);
    EXPECT_EQ(StatusText(form), QString::fromUtf8(c.note));
  }
}

// A name that holds a line break stays on its row: the break shows as a
// mark, while the job list gets the name's very bytes.
TEST_F(DropTest, ANameWithALineBreakIsShownOnOneLine) {
  TForm1& form = Form();
  const std::vector<std::string> names = {
      "/cap/above.avi", "/cap/two\nlines.avi", "/cap/below.avi"};
  ASSERT_TRUE(Drop(form.lstFiles->viewport(), FileUrls(names)));
  EXPECT_EQ(form.InputNames(), names);
  EXPECT_EQ(form.lstFiles->item(1)->text(),
            QStringLiteral("/cap/two\u00B6lines.avi"));
}

TEST_F(DropTest, ANameThatIsNoValidTextKeepsItsBytesAndIsRefusedByName) {
  // Shift-JIS bytes on a UTF-8 system: the name is no valid text, yet it
  // names a file. The list keeps its bytes; the encoder (Wine) would read
  // them as another name, so Save refuses it, naming it, and writes
  // nothing.
  zantor::testing::WriteBytes(dir / "job/raw.job", "%openfile1%\r\n");
  const std::string name = "/cap/\x95\x5c\x8e\xa6.avi";
  const QUrl url(QStringLiteral("file:///cap/%95%5C%8E%A6.avi"));
  TForm1& form = Form();
  ASSERT_TRUE(Drop(form.lstFiles->viewport(), {url}));
  EXPECT_EQ(form.InputNames(), std::vector<std::string>{name});

  ChooseTemplate(form, QStringLiteral("raw.job"));
  Type(form.edtOutputdir, QStringLiteral("E:\\out"));
  dialogs.save_answers.push_back(QString::fromStdString(dir / "raw.jobs"));
  Click(form.btnSave);
  ASSERT_EQ(dialogs.errors.size(), 1u);
  // The box shows the name as text can: its folder and why.
  const std::string error = dialogs.errors[0].toStdString();
  EXPECT_EQ(error.rfind("\"/cap/", 0), 0u) << error;
  EXPECT_NE(error.find(".avi\" is not valid text in the system's encoding"),
            std::string::npos)
      << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "raw.jobs"));
}

}  // namespace
}  // namespace zantor::ui::testing

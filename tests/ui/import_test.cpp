// The menu command that turns a saved job list into a template.

#include <QAction>
#include <QComboBox>
#include <filesystem>

#include "tests/ui/window_fixture.h"

namespace zantor::ui::testing {
namespace {

using zantor::testing::Exists;
using zantor::testing::FolderNames;
using zantor::testing::ReadBytes;
using zantor::testing::WriteBytes;

// A job list as the encoder saves it: a head of six lines, then one job.
constexpr char kSavedJobList[] =
    "// VirtualDub job list (Sylia script format)\r\n"
    "// This is a program generated file -- edit at your own risk.\r\n"
    "//\r\n"
    "// $signature virtualdub\r\n"
    "// $numjobs 1\r\n"
    "//\r\n"
    "\r\n"
    "// $job \"Job 1\"\r\n"
    "// $input \"D:\\cap\\a.avi\"\r\n"
    "// $output \"E:\\out\\a.avi\"\r\n"
    "// $script\r\n"
    "VirtualDub.Open(\"D:\\\\cap\\\\a.avi\",0,0);\r\n"
    "VirtualDub.SaveAVI(\"E:\\\\out\\\\a.avi\");\r\n"
    "// $endjob\r\n"
    "// $done\r\n";

// Runs the add-template action on a window over the fixture's folder and checks what an import
// leaves behind. Each test queues answers for the open dialog, triggers the action, then compares
// the template box, the job folder, the status line and the recorded dialogs. Answers have to be
// queued before the trigger, because the action asks for a file while it runs. The saved list
// written in set-up is the source for the tests that succeed.
class ImportTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // create_directory makes one level only, so the base set-up has to have run before this line.
    std::filesystem::create_directory(dir / "saved");
    WriteBytes(dir / "saved/a.jobs", kSavedJobList);
  }
  QString Source() const {
    return QString::fromStdString(dir / "saved/a.jobs");
  }
  void Import() { Form().addjobtemplate1->trigger(); }
};

TEST_F(ImportTest, AddsTheTemplateToTheFolderAndAtTheEndOfTheList) {
  TForm1& form = Form();
  // Indexes count from 0, so the old count is also the index of the item that is added: with t.job
  // and u.job listed, the new one is item 2.
  const int before = form.cmbTemplate->count();
  dialogs.open_answers.push_back(Source());
  Import();

  // The message is evaluated only if the assertion fails, so errors[0] is not read from an empty
  // list.
  ASSERT_TRUE(dialogs.Shown().empty()) << dialogs.errors[0].toStdString();
  const std::string made = ReadBytes(dir / "job/a.jobs.job");
  // The job's own input path has to give way to the placeholder. The new name is the whole source
  // name plus .job, hence a.jobs.job.
  EXPECT_NE(made.find("$input \"%openfile1%\""), std::string::npos) << made;
  ASSERT_EQ(form.cmbTemplate->count(), before + 1);
  EXPECT_EQ(form.cmbTemplate->itemText(before), QStringLiteral("a.jobs.job"));
  EXPECT_EQ(form.cmbTemplate->currentIndex(), -1);
  EXPECT_EQ(StatusText(form), QStringLiteral("add template a.jobs"));
}

TEST_F(ImportTest, TheChoiceStaysAndTheSameSourceIsListedTwice) {
  TForm1& form = Form();
  ChooseTemplate(form, QStringLiteral("u.job"));
  const int chosen = form.cmbTemplate->currentIndex();
  dialogs.open_answers = {Source(), Source()};
  Import();
  Import();

  EXPECT_EQ(form.cmbTemplate->currentIndex(), chosen);
  EXPECT_EQ(form.cmbTemplate->currentText(), QStringLiteral("u.job"));
  const std::vector<QString> entries = CatalogueEntries(form);
  // Two entries come from the fixture's folder and one from each import, although both imports
  // make the same file name.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2], QStringLiteral("a.jobs.job"));
  EXPECT_EQ(entries[3], QStringLiteral("a.jobs.job"));
  // The dialog opens with the name chosen last time.
  EXPECT_EQ(dialogs.open_opened_with,
            (std::vector<QString>{QString(), Source()}));
}

TEST_F(ImportTest, AnImportIntoAnEmptyListChoosesNothing) {
  std::filesystem::remove(dir / "job/t.job");
  std::filesystem::remove(dir / "job/u.job");
  TForm1& form = Form();
  dialogs.open_answers.push_back(Source());
  Import();
  EXPECT_EQ(form.cmbTemplate->count(), 1);
  // A QComboBox without placeholder text selects its first item by itself when an empty box gets
  // one, so the window has to keep the choice at -1.
  EXPECT_EQ(form.cmbTemplate->currentIndex(), -1);
}

TEST_F(ImportTest, CancellingChangesNothing) {
  TForm1& form = Form();
  // The first import succeeds, so that the cancelled second one has a list, a folder and a status
  // text it could disturb.
  dialogs.open_answers = {Source(), std::nullopt};
  Import();
  const std::vector<QString> entries = CatalogueEntries(form);
  const std::vector<std::string> templates = FolderNames(dir / "job");

  Import();
  EXPECT_EQ(CatalogueEntries(form), entries);
  EXPECT_EQ(FolderNames(dir / "job"), templates);
  EXPECT_EQ(StatusText(form), QStringLiteral("add template a.jobs"));
  EXPECT_EQ(dialogs.open_opened_with,
            (std::vector<QString>{QString(), Source()}));
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(ImportTest, ASourceThatCannotBeConvertedIsShownAndAddsNothing) {
  struct Case {
    const char* what;
    const char* source;
    // A std::string with a given length, since the UTF-16 case holds NUL bytes that would end a C
    // string early.
    std::string bytes;  // empty with `missing`
    bool missing;
  };
  const Case cases[] = {
      {"five lines", "short.jobs", "1\r\n2\r\n3\r\n4\r\n5\r\n", false},
      {"an empty file", "empty.jobs", "", false},
      {"a list saved as UTF-16", "wide.jobs", std::string("\xFF\xFE/\0/\0", 6),
       false},
      {"a file that has gone", "gone.jobs", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = dir / "saved/" + c.source;
    if (!c.missing) WriteBytes(source, c.bytes);
    // Dialogs and window are new for each case, so one error box and an empty status line can be
    // expected every time; the job folder is shared.
    RecordingDialogs boxes;
    TForm1 form(Context(), boxes, launcher, window_titles, sound_player, power);
    const std::vector<QString> entries = CatalogueEntries(form);
    boxes.open_answers.push_back(QString::fromStdString(source));
    form.addjobtemplate1->trigger();

    // The box names the file the user picked, whatever is wrong with it.
    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_NE(boxes.errors[0].toStdString().find("\"" + source + "\""),
              std::string::npos)
        << boxes.errors[0].toStdString();
    EXPECT_EQ(form.cmbTemplate->count(), static_cast<int>(entries.size()));
    EXPECT_EQ(StatusText(form), QString());
    EXPECT_EQ(FolderNames(dir / "job"),
              (std::vector<std::string>{"t.job", "u.job"}));
  }
}

}  // namespace
}  // namespace zantor::ui::testing

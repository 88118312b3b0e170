#include "tests/ui/window_fixture.h"

#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QStringList>
#include <filesystem>

namespace zantor::ui::testing {
namespace {

std::optional<QString> NextAnswer(std::deque<std::optional<QString>>& answers) {
  if (answers.empty()) return std::nullopt;
  // Taken apart rather than copied: GCC 12 at -O2 warns falsely about a
  // copied optional QString.
  const bool given = answers.front().has_value();
  QString name = answers.front().value_or(QString());
  answers.pop_front();
  if (!given) return std::nullopt;
  return name;
}

}  // namespace

std::optional<QString> FakeDialogs::RunSaveDialog(QWidget*,
                                                  const QString& file_name) {
  save_opened_with.push_back(file_name);
  return NextAnswer(save_answers);
}

std::optional<QString> FakeDialogs::RunOpenDialog(QWidget*,
                                                  const QString& file_name) {
  open_opened_with.push_back(file_name);
  return NextAnswer(open_answers);
}

std::vector<QString> FakeDialogs::Shown() const {
  std::vector<QString> shown = check_messages;
  shown.insert(shown.end(), errors.begin(), errors.end());
  return shown;
}

Launcher::ProcessId FakeLauncher::Start(const std::string& command_line) {
  if (failure) throw EStartError(*failure);
  started.push_back(command_line);
  running.insert(next_);
  return next_++;
}

void WindowTest::SetUp() {
  zantor::testing::WriteBytes(dir / "zantor.ini",
                              "vdmdir=C:\\vdm\r\nendwav=sound/end.wav\r\n");
  std::filesystem::create_directory(dir / "job");
  zantor::testing::WriteBytes(dir / "job/t.job", kTemplate);
  zantor::testing::WriteBytes(dir / "job/u.job", "u\r\n");
}

TForm1& WindowTest::Form() {
  if (!form_) {
    form_ = std::make_unique<TForm1>(Context(), dialogs, launcher,
                                     window_titles, sound_player);
  }
  return *form_;
}

QList<QUrl> WindowTest::FileUrls(const std::vector<std::string>& paths) {
  QList<QUrl> urls;
  for (const std::string& path : paths) {
    urls.append(QUrl::fromLocalFile(
        QFile::decodeName(QByteArray::fromStdString(path))));
  }
  return urls;
}

bool WindowTest::Drop(QWidget* target, const QList<QUrl>& urls,
                      Qt::DropAction* action) {
  QMimeData mime;
  mime.setUrls(urls);
  QStringList names;
  for (const QUrl& url : urls) names.append(url.toLocalFile());
  mime.setText(names.join(QLatin1Char('\n')));
  const QPoint at = target->rect().center();
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;

  QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), offered, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  if (action) *action = drop.dropAction();
  return drop.isAccepted();
}

void WindowTest::SelectTemplate(const QString& entry) {
  QComboBox* box = Form().cmbTemplate;
  const int index = box->findText(entry);
  ASSERT_GE(index, 0) << entry.toStdString();
  box->setCurrentIndex(index);
}

void WindowTest::FillInputs(const std::vector<std::string>& inputs) {
  SelectTemplate(QStringLiteral("t.job"));
  Form().edtOutputdir->setText(QStringLiteral("E:\\out"));
  Form().edtPrefix->setText(QStringLiteral("ep"));
  ASSERT_TRUE(Drop(Form().lstFiles->viewport(), FileUrls(inputs)));
}

std::vector<QString> WindowTest::CatalogueEntries() {
  std::vector<QString> entries;
  for (int i = 0; i < Form().cmbTemplate->count(); ++i) {
    entries.push_back(Form().cmbTemplate->itemText(i));
  }
  return entries;
}

}  // namespace zantor::ui::testing

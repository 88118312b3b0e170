/*
 * Sends mouse, key and drag events to the window's widgets, so that a test passes through their
 * own event handlers, and keeps what the dialogs were asked. FillInputs is built from the smaller
 * steps: choose the template, type into two edit boxes, then drop the files. Queued dialog answers
 * are used up from the front, one for each call. An ASSERT_ macro in these helpers returns from
 * the helper alone, so the calling test goes on unless it checks for a fatal failure.
 */
#include "tests/support/window_driver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QStringList>
#include <QTest>
#include <algorithm>

#include "ui/remembered_values.h"

namespace zantor::ui::testing {
namespace {

// An empty queue and a queued nullopt both give nullopt, but only the latter uses up an entry.
std::optional<QString> NextAnswer(std::deque<std::optional<QString>>& answers) {
  if (answers.empty()) return std::nullopt;
  // Taken apart rather than copied: GCC 12 at -O2 warns falsely about a
  // copied optional QString.
  const bool given = answers.front().has_value();
  QString name = answers.front().value_or(QString());
  // The entry is destroyed here, so both its parts must have been read before.
  answers.pop_front();
  if (!given) return std::nullopt;
  return name;
}

}  // namespace

std::optional<QString> RecordingDialogs::RunSaveDialog(
    QWidget*, const QString& file_name) {
  // Recorded before the answer is taken, so a cancelled dialog leaves its entry too.
  save_opened_with.push_back(file_name);
  return NextAnswer(save_answers);
}

std::optional<QString> RecordingDialogs::RunOpenDialog(
    QWidget*, const QString& file_name) {
  open_opened_with.push_back(file_name);
  return NextAnswer(open_answers);
}

// Grouped by kind, not by time: check messages, errors, then questions. File dialogs and opened
// files are not in it.
std::vector<QString> RecordingDialogs::Shown() const {
  std::vector<QString> shown = check_messages;
  shown.insert(shown.end(), errors.begin(), errors.end());
  shown.insert(shown.end(), questions.begin(), questions.end());
  return shown;
}

void UsePrivateUserSettings(const std::string& folder) {
  const QString path = QString::fromStdString(folder);
  // Each format has its own path, and setPath does not affect QSettings objects that already
  // exist.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
  // Where the programs a test starts look on Linux.
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder));
  // And where the window and the programs write the logs of their Runs.
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folder + "/data"));
}

void ForgetUserSettings() {
  QSettings settings(QSettings::UserScope,
                     QString::fromLatin1(kSettingsOrganisation),
                     QString::fromLatin1(kSettingsApplication));
  settings.clear();
  settings.sync();
}

// One object for the whole process: its queues and records carry over from test to test until
// cleared.
RecordingDialogs& ApplicationDialogs() {
  static RecordingDialogs dialogs;
  return dialogs;
}

QList<QUrl> FileUrls(const std::vector<std::string>& paths) {
  QList<QUrl> urls;
  for (const std::string& path : paths) {
    urls.append(QUrl::fromLocalFile(
        QFile::decodeName(QByteArray::fromStdString(path))));
  }
  return urls;
}

bool Drop(QWidget* target, const QList<QUrl>& urls, Qt::DropAction* action) {
  QMimeData mime;
  mime.setUrls(urls);
  QStringList names;
  // A URL that is no local file gives an empty line here.
  for (const QUrl& url : urls) names.append(url.toLocalFile());
  mime.setText(names.join(QLatin1Char('\n')));
  const QPoint at = target->rect().center();
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;

  QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  // As in a real drag, a refused enter brings no drop; `action` then keeps the caller's value.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), offered, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  if (action) *action = drop.dropAction();
  return drop.isAccepted();
}

void Click(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
}

void Type(QLineEdit* edit, const QString& text) {
  const bool latin1 = std::all_of(text.begin(), text.end(),
                                  [](QChar c) { return c.unicode() <= 0xFF; });
  ASSERT_TRUE(latin1) << "cannot type " << text.toStdString();
  // Selecting everything lets the first typed key replace the old text. An empty text has no such
  // key, hence Delete.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty()) {
    QTest::keyClick(edit, Qt::Key_Delete);
    return;
  }
  QTest::keyClicks(edit, text);
}

void ChooseTemplate(TForm1& form, const QString& entry) {
  const int index = form.cmbTemplate->findText(entry);
  ASSERT_GE(index, 0) << "no template " << entry.toStdString();
  form.cmbTemplate->setCurrentIndex(index);
}

void FillInputs(TForm1& form, const QString& template_entry,
                const QString& output_dir, const QString& prefix,
                const std::vector<std::string>& inputs) {
  ChooseTemplate(form, template_entry);
  Type(form.edtOutputdir, output_dir);
  Type(form.edtPrefix, prefix);
  // Counted first because the list may already hold files: 2 rows and 3 inputs must give 5. Each
  // input must add exactly one row, which a folder need not do.
  const int listed = form.lstFiles->count();
  ASSERT_TRUE(Drop(form.lstFiles->viewport(), FileUrls(inputs)));
  ASSERT_EQ(form.lstFiles->count(), listed + static_cast<int>(inputs.size()));
}

QString StatusText(const TForm1& form) {
  return form.StatusBar1->currentMessage();
}

std::vector<QString> CatalogueEntries(const TForm1& form) {
  std::vector<QString> entries;
  for (int i = 0; i < form.cmbTemplate->count(); ++i) {
    entries.push_back(form.cmbTemplate->itemText(i));
  }
  return entries;
}

// The lambda holds `this`, so the connection must not outlive the log; the destructor cuts it.
StatusLog::StatusLog(QStatusBar* status_line)
    : connection_(QObject::connect(status_line, &QStatusBar::messageChanged,
                                   [this](const QString& text) {
                                     texts_.push_back(text.toStdString());
                                   })) {}

StatusLog::~StatusLog() { QObject::disconnect(connection_); }

// Compares whole entries, so a part of a shown text does not match.
bool StatusLog::Showed(const std::string& text) const {
  return std::find(texts_.begin(), texts_.end(), text) != texts_.end();
}

}  // namespace zantor::ui::testing

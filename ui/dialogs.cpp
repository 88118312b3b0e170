#include "ui/dialogs.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>
#include <string>

#include "base/errors.h"
#include "ui/window_font.h"

namespace zantor::ui {
namespace {

// Both file dialogs: no title, no filter and no folder of their own, so the
// platform's defaults apply; Qt's dialogs are resizable and have no
// read-only box. Where the platform has a native dialog, Qt uses it.
std::optional<QString> RunFileDialog(QFileDialog& dialog,
                                     const QString& file_name) {
  if (!file_name.isEmpty()) dialog.selectFile(file_name);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.first();
}

void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon,
                    const char* object_name, const QString& caption,
                    const QString& text) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  box.setObjectName(QString::fromLatin1(object_name));
  // A box is a window of its own and takes no font from its parent: without
  // one Qt under Wine falls back to a serif face.
  box.setFont(WindowFont());
  // Modal over every window of the program, as the system's message boxes.
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

}  // namespace

std::optional<QString> QtDialogs::RunSaveDialog(QWidget* parent,
                                                const QString& file_name) {
  QFileDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("SaveDialog1"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Qt adds the suffix only to a name without one, and asks before
  // replacing an existing file unless told not to.
  dialog.setDefaultSuffix(QStringLiteral("jobs"));
  return RunFileDialog(dialog, file_name);
}

std::optional<QString> QtDialogs::RunOpenDialog(QWidget* parent,
                                                const QString& file_name) {
  QFileDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("OpenDialog1"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return RunFileDialog(dialog, file_name);
}

void QtDialogs::ShowCheckMessage(QWidget* parent, const QString& text) {
  ShowMessageBox(parent, QMessageBox::Information, "CheckMessage",
                 QString::fromLatin1(kCheckCaption), text);
}

Dialogs::Answer QtDialogs::AskYesNoCancel(QWidget* parent,
                                          const QString& text) {
  QMessageBox box(
      QMessageBox::Question, QString::fromLatin1(kErrorCaption), text,
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
  box.setObjectName(QStringLiteral("QuestionBox"));
  box.setFont(WindowFont());
  box.setWindowModality(Qt::ApplicationModal);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return Answer::kYes;
    case QMessageBox::No:
      return Answer::kNo;
    default:
      return Answer::kCancel;
  }
}

bool QtDialogs::Confirm(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, QString::fromLatin1(kErrorCaption),
                  text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setObjectName(QStringLiteral("ConfirmBox"));
  box.setFont(WindowFont());
  box.setWindowModality(Qt::ApplicationModal);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void QtDialogs::OpenFile(QWidget*, const QString& path) {
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
  throw Exception("Could not open " + QFile::encodeName(path).toStdString() +
                  ": the desktop has no program that shows it");
}

void QtDialogs::ShowError(QWidget* parent, const QString& message) {
  ShowMessageBox(parent, QMessageBox::Critical, "ErrorBox",
                 QString::fromLatin1(kErrorCaption), message);
}

QString ExceptionMessage(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return QString();
  }
}

}  // namespace zantor::ui

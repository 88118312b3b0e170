/*
 * Copies the window's controls to and from a QSettings store. The constructor connects the
 * controls' change signals to Keep, which writes all their values at once, whichever control
 * changed; Restore reads them back and then sets restored_, before which Keep writes nothing. So
 * the order is: construct, AddChoice for further boxes, fill the boxes, Restore once. The window's
 * place takes a path of its own and does not depend on restored_.
 */
#include "ui/remembered_values.h"

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVariant>
#include <array>
#include <utility>

namespace zantor::ui {
namespace {

// These names are the store's format: under a renamed key the value kept before is no longer
// found, and its control stays as it was.
constexpr char kTemplateKey[] = "template";
constexpr char kOutputDirKey[] = "outputdir";
constexpr char kPrefixKey[] = "prefix";
constexpr char kSequenceKey[] = "sequence";
constexpr char kStartKey[] = "start";
constexpr char kEncodersKey[] = "encoders";
// The window's place, one number a key: a person can read and mend them.
constexpr const char* kWindowKeys[] = {"window/left", "window/top",
                                       "window/width", "window/height"};

}  // namespace

RememberedValues::RememberedValues(QComboBox* templates, QLineEdit* output_dir,
                                   QLineEdit* prefix, QCheckBox* sequence,
                                   QLineEdit* start, QSpinBox* encoders,
                                   const QString& file, HandlerGuard guard,
                                   QObject* parent)
    : QObject(parent),
      templates_(templates),
      output_dir_(output_dir),
      prefix_(prefix),
      sequence_(sequence),
      start_(start),
      encoders_(encoders),
      settings_(file.isEmpty()
                    ? std::make_unique<QSettings>(
                          QSettings::UserScope,
                          QString::fromLatin1(kSettingsOrganisation),
                          QString::fromLatin1(kSettingsApplication))
                    : std::make_unique<QSettings>(file, QSettings::IniFormat)),
      guard_(std::move(guard)) {
  // One handler serves signals with different arguments, since it takes none and reads the
  // controls anew.
  const auto keep = [this] { Keep(); };
  guard_.Connect(templates_, &QComboBox::currentIndexChanged, this, keep);
  for (QLineEdit* edit : {output_dir_, prefix_, start_}) {
    guard_.Connect(edit, &QLineEdit::textChanged, this, keep);
  }
  guard_.Connect(sequence_, &QCheckBox::toggled, this, keep);
  guard_.Connect(encoders_, &QSpinBox::valueChanged, this, keep);
}

// Setting a control fires its signal, and so Keep, while later controls still hold their defaults.
// restored_ is false until the end, so that these defaults do not overwrite kept values not read
// yet; a second call would lack that cover.
void RememberedValues::Restore() {
  const QString template_key = QString::fromLatin1(kTemplateKey);
  if (settings_->contains(template_key)) {
    // The entry's bytes: its text may not survive the way through QString.
    templates_->setCurrentIndex(
        templates_->findData(settings_->value(template_key).toByteArray()));
  }
  auto restore_text = [this](const char* key, QLineEdit* edit) {
    const QVariant value = settings_->value(QString::fromLatin1(key));
    // isValid tells a value never kept from an empty one: a prefix the user cleared comes back as
    // cleared.
    if (value.isValid()) edit->setText(value.toString());
  };
  restore_text(kOutputDirKey, output_dir_);
  restore_text(kPrefixKey, prefix_);
  restore_text(kStartKey, start_);
  const QVariant sequence = settings_->value(QString::fromLatin1(kSequenceKey));
  if (sequence.isValid()) sequence_->setChecked(sequence.toBool());
  const QVariant encoders = settings_->value(QString::fromLatin1(kEncodersKey));
  // setValue brings a number outside the spin box's range to the nearest bound.
  if (encoders.isValid()) encoders_->setValue(encoders.toInt());
  for (const Choice& choice : choices_) {
    const QVariant kept = settings_->value(QString::fromLatin1(choice.key));
    const int index = kept.isValid() ? choice.box->findData(kept) : -1;
    if (index >= 0) choice.box->setCurrentIndex(index);
  }
  restored_ = true;
}

// `key` is held as a bare pointer, so its text must live as long as this object, as a string
// literal does.
void RememberedValues::AddChoice(QComboBox* box, const char* key) {
  choices_.push_back({box, key});
  guard_.Connect(box, &QComboBox::currentIndexChanged, this,
                 [this] { Keep(); });
}

void RememberedValues::Keep() {
  // What the controls held before Restore is no choice of the user's.
  if (!restored_) return;
  const int index = templates_->currentIndex();
  // Without a selection the key is written all the same, so that a template kept earlier does not
  // come back at the next start.
  settings_->setValue(
      QString::fromLatin1(kTemplateKey),
      index < 0 ? QByteArray() : templates_->itemData(index).toByteArray());
  settings_->setValue(QString::fromLatin1(kOutputDirKey), output_dir_->text());
  settings_->setValue(QString::fromLatin1(kPrefixKey), prefix_->text());
  settings_->setValue(QString::fromLatin1(kSequenceKey),
                      sequence_->isChecked());
  settings_->setValue(QString::fromLatin1(kStartKey), start_->text());
  settings_->setValue(QString::fromLatin1(kEncodersKey), encoders_->value());
  for (const Choice& choice : choices_) {
    settings_->setValue(QString::fromLatin1(choice.key),
                        choice.box->currentData());
  }
}

// The four numbers count only together: one missing or unreadable key gives nullopt.
std::optional<QRect> RememberedValues::KeptWindowPlace() const {
  std::array<int, 4> numbers{};
  for (size_t i = 0; i < numbers.size(); ++i) {
    bool ok = false;
    numbers[i] =
        settings_->value(QString::fromLatin1(kWindowKeys[i])).toInt(&ok);
    if (!ok) return std::nullopt;
  }
  const QRect place(numbers[0], numbers[1], numbers[2], numbers[3]);
  if (place.isEmpty()) return std::nullopt;
  return place;
}

void RememberedValues::KeepWindowPlace(const QRect& place) {
  // The order is that of kWindowKeys and of QRect's constructor. Width and height are kept, not
  // right() and bottom(), which QRect counts one short: left 100 and width 800 give a right() of
  // 899.
  const int numbers[] = {place.left(), place.top(), place.width(),
                         place.height()};
  for (size_t i = 0; i < std::size(numbers); ++i)
    settings_->setValue(QString::fromLatin1(kWindowKeys[i]), numbers[i]);
}

}  // namespace zantor::ui

/*
 * Turns dropped names into list items, and keeps the counter and the marks in step with the rows.
 * Changes to the rows arrive through the model's signals at ListChanged, which clears the marks,
 * rewrites the counter and emits Changed. Work that touches many rows holds a Bulk, during which
 * ListChanged returns at once, and does that follow-up itself after the Bulk's scope has closed.
 * An item's text is for display only; sorting and Names read the bytes stored under
 * kNameBytesRole.
 */
#include "ui/input_list.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <algorithm>
#include <memory>

#include "ui/input_item_delegate.h"
#include "ui/item_text.h"
#include "ui/walk_progress.h"

namespace zantor::ui {
namespace {

std::string Bytes(const QListWidgetItem& item) {
  const QByteArray bytes = item.data(kNameBytesRole).toByteArray();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace

InputList::InputList(QListWidget* list, QLabel* counter, HandlerGuard guard,
                     QObject* parent)
    : QObject(parent),
      list_(list),
      counter_(counter),
      guard_(std::move(guard)) {
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSortingEnabled(false);
  list_->setTextElideMode(Qt::ElideMiddle);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The view does not own its delegate, so the list is made its parent and deletes it.
  list_->setItemDelegate(new InputItemDelegate(list_));
  // Every row is one line high, marked or not: the view measures one item
  // for all, so a drop of many names is laid out at once.
  list_->setUniformItemSizes(true);
  // Dragging items moves them within the list; names dropped from outside
  // are the window's.
  list_->setDragDropMode(QAbstractItemView::InternalMove);
  list_->setDefaultDropAction(Qt::MoveAction);
  list_->setDropIndicatorShown(true);

  menu_ = new QMenu(list_);
  menu_->setObjectName(QStringLiteral("lstFilesMenu"));
  remove1 = menu_->addAction(QStringLiteral("remove"));
  remove1->setObjectName(QStringLiteral("remove1"));
  sortbyname1 = menu_->addAction(QStringLiteral("sort by name"));
  sortbyname1->setObjectName(QStringLiteral("sortbyname1"));
  guard_.Connect(remove1, &QAction::triggered, this,
                 [this] { RemoveSelected(); });
  guard_.Connect(sortbyname1, &QAction::triggered, this,
                 [this] { SortByName(); });
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Connected by hand because HandlerGuard::Connect drops the signal's arguments, and ShowMenu
  // needs the position.
  connect(list_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { guard_([this, at] { ShowMenu(at); }); });
  list_->installEventFilter(this);

  QAbstractItemModel* model = list_->model();
  const auto changed = [this] { ListChanged(); };
  guard_.Connect(model, &QAbstractItemModel::rowsInserted, this, changed);
  guard_.Connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
  guard_.Connect(model, &QAbstractItemModel::rowsMoved, this, changed);
  guard_.Connect(model, &QAbstractItemModel::modelReset, this, changed);
  guard_.Connect(model, &QAbstractItemModel::layoutChanged, this, changed);
}

std::vector<std::string> InputList::Add(const std::vector<std::string>& names,
                                        const InputTypes& types) {
  // Done here because the Bulk below keeps ListChanged from doing it, and an expansion that finds
  // nothing changes no row.
  ClearMarks();
  ExpandedInputs expanded = ExpandWithProgress(
      list_->window(), PackedStrings(names.begin(), names.end()), types);
  if (expanded.stopped) {
    expanded.notes.push_back(
        WalkStoppedNote(expanded.files.size()).toStdString());
  }
  {
    const Bulk bulk(bulk_);
    for (std::string_view name : expanded.files) {
      list_->addItem(MakeItem(std::string(name)));
    }
  }
  UpdateCount();
  emit Changed();
  // A member of a local is not moved implicitly on return; without std::move the notes would be
  // copied.
  return std::move(expanded.notes);
}

// Clearing resets the model, so modelReset brings the follow-up through ListChanged.
void InputList::Clear() { list_->clear(); }

void InputList::RemoveSelected() {
  std::vector<int> rows;
  for (const QListWidgetItem* item : list_->selectedItems()) {
    rows.push_back(list_->row(item));
  }
  if (rows.empty()) return;
  // selectedItems promises no order, and the removal below relies on ascending rows.
  std::sort(rows.begin(), rows.end());
  {
    // One change for the whole removal: the marks and the counter follow
    // once.
    const Bulk bulk(bulk_);
    // Goes from the last row up, so the rows still to be taken keep their numbers: of rows 1 and
    // 3, taking 1 first would turn 3 into 2.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
      delete list_->takeItem(*row);
    }
  }
  // Must stay outside the block above: while the Bulk lives, this call would return without doing
  // anything.
  ListChanged();
}

void InputList::SortByName() {
  // The items leave the list one by one and would take their marks along.
  ClearMarks();
  {
    const Bulk bulk(bulk_);
    // takeItem hands over ownership, so the pointers hold the items until release gives them back
    // to the list.
    std::vector<std::unique_ptr<QListWidgetItem>> items;
    while (list_->count() > 0) items.emplace_back(list_->takeItem(0));
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) {
                       return NaturalLess(Bytes(*a), Bytes(*b));
                     });
    for (auto& item : items) list_->addItem(item.release());
  }
  ListChanged();
}

std::vector<std::string> InputList::Names() const {
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(list_->count()));
  for (int i = 0; i < list_->count(); ++i) {
    names.push_back(Bytes(*list_->item(i)));
  }
  return names;
}

void InputList::Mark(int row, const QIcon& icon, const QString& outcome) {
  QListWidgetItem* item = list_->item(row);
  if (!item) return;
  // Setting an icon or a tool tip raises only dataChanged, which is not connected to ListChanged,
  // so a mark does not clear itself.
  item->setIcon(icon);
  item->setToolTip(item->text() + QLatin1Char('\n') + outcome);
  marked_ = true;
}

// Leaves marked_ as it is, since other rows may still bear marks; at worst ClearMarks makes one
// needless pass.
void InputList::Unmark(int row) {
  QListWidgetItem* item = list_->item(row);
  if (!item) return;
  item->setIcon(QIcon());
  item->setToolTip(item->text());
}

void InputList::ClearMarks() {
  if (!marked_) return;
  marked_ = false;
  for (int row = 0; row < list_->count(); ++row) Unmark(row);
}

bool InputList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    guard_([this] { RemoveSelected(); });
    // The key is consumed even when nothing is selected, so the list never handles Delete itself.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void InputList::ListChanged() {
  if (bulk_) return;
  // The marks belong to the list as a Run found it.
  ClearMarks();
  UpdateCount();
  emit Changed();
}

void InputList::UpdateCount() {
  counter_->setText(QString::number(list_->count()) +
                    QStringLiteral(" file(s)"));
  counter_->adjustSize();
}

void InputList::ShowMenu(const QPoint& at) {
  // A menu opens as a window of its own, which takes no font from the
  // window it belongs to.
  menu_->setFont(list_->font());
  remove1->setEnabled(!list_->selectedItems().isEmpty());
  sortbyname1->setEnabled(list_->count() > 1);
  menu_->popup(list_->viewport()->mapToGlobal(at));
}

QListWidgetItem* InputList::MakeItem(const std::string& name) const {
  const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
  // Decoding and OneLine can both change the name (a line break becomes a visible mark), so the
  // text cannot be turned back into the bytes.
  auto* item = new QListWidgetItem(OneLine(QFile::decodeName(bytes)));
  item->setData(kNameBytesRole, bytes);
  item->setToolTip(item->text());
  return item;
}

}  // namespace zantor::ui

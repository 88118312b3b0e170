#pragma once
// The input list as the user builds it: names added as dropped (a folder
// as the video files under it), selected items removed with the Delete key
// (where the list has the focus) or the context menu's "remove", the list
// sorted by name from the same menu, items moved by dragging them inside the
// list. The counter below the list follows every change, and the marks of a Run
// go as soon as the list is no longer the one the Run had.
//
// Each item shows its file name first and its folder after it, shortened
// where it does not fit so that what tells it from the items around it
// stays in sight (InputItemDelegate), with the whole name in its tool tip;
// the item keeps the name's bytes, which the job list gets. A Run's mark is
// drawn within the row, so marking an item moves nothing.
//
// What it does not: read files dropped from outside (the window does, for
// every control alike) or know the jobs; the window reads the names.

#include <QIcon>
#include <QObject>
#include <QString>
#include <string>
#include <vector>

#include "core/input_expansion.h"
#include "ui/handler_guard.h"

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPoint;

namespace zantor::ui {

/// The item data role that holds a name's raw bytes (a QByteArray): a name
/// that does not survive the way through QString still reaches the job
/// list whole.
inline constexpr int kNameBytesRole = Qt::UserRole;

class InputList : public QObject {
  Q_OBJECT

 public:
  /// Serves `list` (the window's lstFiles) and its counter `counter`
  /// (lblCnt); both must outlive it.
  InputList(QListWidget* list, QLabel* counter,
            HandlerGuard guard = HandlerGuard(), QObject* parent = nullptr);

  /// The context menu's items, named for tests and the accessibility
  /// tree as the window's menu items are.
  QAction* remove1 = nullptr;
  QAction* sortbyname1 = nullptr;
  /// The context menu, built once; it opens at a right click on the list.
  QMenu* Menu() const { return menu_; }

  /// Appends `names` (bytes in the system's code page) in their order,
  /// each folder among them as the video files of `types` under it
  /// (ExpandInputs, on a worker thread with a dialog that shows its
  /// progress and may stop it once it takes longer than a moment); takes
  /// the marks away and rewrites the counter, also when nothing was added.
  /// Returns the notes of the expansion, for the status line; a walk the
  /// user stopped adds what it found until then and says so.
  std::vector<std::string> Add(const std::vector<std::string>& names,
                               const InputTypes& types);
  /// Removes every item.
  void Clear();
  /// Removes the selected items; nothing when none is selected.
  void RemoveSelected();
  /// Sorts the items by their names in natural order (NaturalLess of the
  /// bytes), equal names keeping their order.
  void SortByName();

  /// The raw bytes of every item, in list order.
  std::vector<std::string> Names() const;

  /// Marks item `row` with `icon` and the tool tip `outcome` below its
  /// name, until the list changes or ClearMarks.
  void Mark(int row, const QIcon& icon, const QString& outcome);
  /// Takes the mark of item `row` away.
  void Unmark(int row);
  /// Takes every mark away: no icon, the tool tip the name alone.
  void ClearMarks();

 signals:
  /// The list changed: items came, went or moved (once for a drop, a
  /// removal or a sort).
  void Changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ListChanged();
  void UpdateCount();
  void ShowMenu(const QPoint& at);
  QListWidgetItem* MakeItem(const std::string& name) const;

  QListWidget* list_;
  QLabel* counter_;
  // Runs the slots: a failure reaches the window's error box.
  HandlerGuard guard_;
  QMenu* menu_ = nullptr;
  // Whether any item bears a mark, so that the many changes of a big drop
  // do not each look at every item.
  bool marked_ = false;
  // While items go in or out one by one, the list is told once at the end.
  bool bulk_ = false;
  struct Bulk {
    explicit Bulk(bool& flag) : flag_(flag) { flag_ = true; }
    ~Bulk() { flag_ = false; }
    Bulk(const Bulk&) = delete;
    Bulk& operator=(const Bulk&) = delete;
    bool& flag_;
  };
};

}  // namespace zantor::ui

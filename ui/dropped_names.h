#pragma once
// The names of what is dropped on the window, from the URLs of the drop.
// A local file is taken by its path ("file://localhost/..." too); a file on
// a network share by the path this system reaches it by, where there is
// one (SharePath); anything else is left out with a note that says why.
//
// What it does not: look at the files, or add them (the input list does).

#include <QList>
#include <QString>
#include <QUrl>
#include <string>
#include <vector>

namespace zantor::ui {

/// A path as the system's 8-bit bytes, with the platform's separators (Qt
/// hands out "/" on Windows too).
std::string FileNameBytes(const QString& path);

/// What a drop names.
struct DroppedNames {
  /// The names of the files, as the system's bytes, in the drop's order.
  std::vector<std::string> names;
  /// For each URL left out: which and why, for the status line.
  std::vector<QString> notes;
};

/// The names of `urls`, in their order.
DroppedNames ReadDroppedNames(const QList<QUrl>& urls);

}  // namespace zantor::ui

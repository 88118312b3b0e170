#pragma once
// What an item of the input list shows in the width it has: the input's file
// name first, its folder after it as far as it fits. A text that does not
// fit leaves out a part that the names around it share, so that what tells
// it from its neighbours stays in sight: of "Series - s01e01 - Title.mpg"
// between "… s01e02 …" and "… s01e03 …", the "s01e01" stays.
//
// Pure functions of the texts and a measure of their width: the list's
// delegate calls them for the rows it paints, with the font's metrics.
//
// What it does not: draw, or know rows; the caller hands in the neighbours.

#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

namespace zantor::ui {

/// The width of a text as drawn, in pixels.
using TextWidth = std::function<int(QStringView)>;

/// What stands where a text was shortened.
inline constexpr QChar kEllipsis = QChar(0x2026);
/// What stands between an item's file name and its folder.
inline constexpr char16_t kFolderSeparator[] = u" \u2014 ";

/// How a text without a part of its own (no neighbours, or neighbours
/// equal to it) is shortened: its middle or its start goes.
enum class Shorten { kMiddle, kStart };

/// `text` as it fits `width`: the whole text when it fits; else, where it
/// differs from some of `neighbours`, the words that differ whole with as
/// much of the shared start and end around them as fits, each part left out
/// marked by an ellipsis. When what differs does not fit even alone, or
/// nothing differs, the text is shortened as `otherwise` says. An empty
/// text when not even an ellipsis fits.
QString ElideApart(const QString& text, const std::vector<QString>& neighbours,
                   int width, const TextWidth& measure,
                   Shorten otherwise = Shorten::kMiddle);

/// What stands for a line break in a text shown on one line: a pilcrow,
/// which every font has.
inline constexpr char16_t kLineBreakMark = 0x00B6;
/// What stands for a tab there.
inline constexpr char16_t kTabMark = 0x2192;

/// `text` as one line, so that a name holding a line break stays within
/// its row: each line break (CR, LF, CR LF, the Unicode line and paragraph
/// separators) as kLineBreakMark, a tab as kTabMark, any other control
/// character as the replacement character U+FFFD.
QString OneLine(QString text);

/// The two parts of an item's text.
struct ItemText {
  /// The file name, shortened where it does not fit.
  QString name;
  /// The folder, as much of it as fits after the name and the separator;
  /// empty when it has no room (the name itself was shortened, say).
  QString folder;
};

/// Splits `path` (either separator, "/" or "\") into file name and folder
/// and fits them into `width` side by side: the name by ElideApart among
/// the neighbours' names, the folder after kFolderSeparator among the
/// neighbours' folders, losing its start first, and only where a few of its
/// characters fit. A path without a separator is a name alone.
ItemText ItemTextFor(const QString& path,
                     const std::vector<QString>& neighbour_paths, int width,
                     const TextWidth& measure);

}  // namespace zantor::ui

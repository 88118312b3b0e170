// The input list's items in the window as it opens, its list 225 pixels
// wide: each item shows its file name first and what tells it from the
// items around it, drawn as a text and a picture of its own; the names
// behind stay whole.

#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QStyleOptionViewItem>
#include <QTest>
#include <set>

#include "tests/ui/window_fixture.h"
#include "ui/input_item_delegate.h"

namespace zantor::ui::testing {
namespace {

using Names = std::vector<std::string>;

class ItemNamesTest : public WindowTest {
 protected:
  // What the list draws of row `row`: the name, and the folder after the
  // separator where it shows one.
  static QString Shown(const QListWidget& list, int row) {
    const auto* delegate =
        dynamic_cast<const InputItemDelegate*>(list.itemDelegate());
    if (!delegate) {
      ADD_FAILURE() << "the list draws its items some other way";
      return QString();
    }
    const QModelIndex index = list.model()->index(row, 0);
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.font = list.font();
    option.widget = &list;
    option.rect = list.visualRect(index);
    option.decorationSize = list.iconSize();
    const ItemText text = delegate->Texts(option, index);
    if (text.folder.isEmpty()) return text.name;
    return text.name + QStringView(kFolderSeparator).toString() + text.folder;
  }

  // The picture of row `row` as the screen shows it.
  static QImage Picture(QListWidget& list, int row) {
    return list.viewport()
        ->grab(list.visualRect(list.model()->index(row, 0)))
        .toImage();
  }

  // Drops `names` on a new window and checks that row k shows `tokens[k]`
  // and that no two rows read or look alike.
  void ExpectApart(const Names& names, const std::vector<QString>& tokens) {
    TForm1 form(Context(), dialogs, launcher, window_titles, sound_player,
                power);
    FillInputs(form, names);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QListWidget& list = *form.lstFiles;
    ASSERT_EQ(list.width(), 225);
    std::set<QString> texts;
    std::vector<QImage> pictures;
    for (int row = 0; row < list.count(); ++row) {
      SCOPED_TRACE(row);
      const QString shown = Shown(list, row);
      EXPECT_TRUE(shown.contains(tokens[row])) << shown.toStdString();
      EXPECT_TRUE(texts.insert(shown).second) << shown.toStdString();
      pictures.push_back(Picture(list, row));
      for (int other = 0; other < row; ++other)
        EXPECT_NE(pictures[other], pictures[row]) << other;
      EXPECT_EQ(list.item(row)->toolTip().toStdString(), names[row]);
    }
    EXPECT_EQ(form.InputNames(), names);
    EXPECT_TRUE(dialogs.Shown().empty());
  }
};

TEST_F(ItemNamesTest, SixEpisodesOfOneFolderShowTheirNumbers) {
  Names names;
  std::vector<QString> tokens;
  for (int k = 1; k <= 6; ++k) {
    names.push_back(
        "/home/me/videos/My Favourite Series/Season 1 (2004) remastered/My "
        "Favourite Series - s01e0" +
        std::to_string(k) + " - The Long Episode Title.mpg");
    tokens.push_back(QStringLiteral("s01e0%1").arg(k));
  }
  ExpectApart(names, tokens);
}

TEST_F(ItemNamesTest, OtherNameSetsShowWhatTellsThemApart) {
  struct Case {
    const char* what;
    Names names;
    std::vector<QString> tokens;
  };
  const std::string folder = "/home/me/videos/A folder with a long name/";
  const Case cases[] = {
      {"one long name: its start, not its folder's",
       {folder + "Holiday in the mountains with the whole family, summer "
                 "2024.mpg"},
       {QStringLiteral("Holiday in")}},
      {"names that differ only at the start",
       {folder + "01 The Long Episode Title Of The Series Remastered.mpg",
        folder + "02 The Long Episode Title Of The Series Remastered.mpg",
        folder + "03 The Long Episode Title Of The Series Remastered.mpg"},
       {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}},
      {"names that differ only at the end",
       {folder + "The Long Episode Title Of The Series Remastered cut1.mpg",
        folder + "The Long Episode Title Of The Series Remastered cut2.mpg",
        folder + "The Long Episode Title Of The Series Remastered cut3.mpg"},
       {QStringLiteral("cut1.mpg"), QStringLiteral("cut2.mpg"),
        QStringLiteral("cut3.mpg")}},
      {"names that differ only in the folder",
       {"/media/discs/The Series/disc1/VIDEO_TS/VTS_01_1.VOB",
        "/media/discs/The Series/disc2/VIDEO_TS/VTS_01_1.VOB",
        "/media/discs/The Series/disc3/VIDEO_TS/VTS_01_1.VOB"},
       {QStringLiteral("disc1"), QStringLiteral("disc2"),
        QStringLiteral("disc3")}},
      {"Japanese names",
       {"/home/me/ビデオ/連続ドラマ/第01話 "
        "とても長いエピソードのタイトルです.mpg",
        "/home/me/ビデオ/連続ドラマ/第02話 "
        "とても長いエピソードのタイトルです.mpg",
        "/home/me/ビデオ/連続ドラマ/第03話 "
        "とても長いエピソードのタイトルです.mpg"},
       {QStringLiteral("第01"), QStringLiteral("第02"),
        QStringLiteral("第03")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectApart(c.names, c.tokens);
  }
}

}  // namespace
}  // namespace zantor::ui::testing

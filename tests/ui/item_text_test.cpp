// What an item of the input list shows in a given width, with a measure
// that counts UTF-16 units: the whole text where it fits; else the part that
// differs from the neighbours kept whole with as much around it as fits;
// the folder after the name as far as it fits.

#include "ui/item_text.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <vector>

namespace zantor::ui::testing {
namespace {

// Checks the shortening of item texts without a window or a font. The tables give a text, its
// neighbours and a width, and the loops compare the result with the expected text and make sure it
// is no wider than allowed. ElideApart shortens a single text, ItemTextFor divides a path into
// name and folder within one width, and OneLine replaces characters that cannot stand in a row.
// Since the measure is passed in as a function, one unit per UTF-16 code unit makes every expected
// width countable by hand.
int Units(QStringView text) { return static_cast<int>(text.size()); }

// Converts to UTF-8, so that a failed comparison prints readable text.
std::string Std(const QString& text) { return text.toStdString(); }

// Whether `text` holds half of a surrogate pair anywhere.
bool SplitsAPair(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A high half needs a low half right after it. The end of the text is tested first, so the
    // index stays in range.
    if (text[i].isHighSurrogate() &&
        (i + 1 == text.size() || !text[i + 1].isLowSurrogate()))
      return true;
    // The mirror case: a low half at the start, or after anything but a high half. Both tests are
    // needed, since a cut can leave either half behind.
    if (text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate()))
      return true;
  }
  return false;
}

TEST(ElideApartTest, KeepsWhatDiffersFromTheNeighbours) {
  struct Case {
    const char* what;
    QString text;
    // Only differences from these texts count. With none, or with neighbours equal to the text,
    // there is nothing to protect and `otherwise` decides which part goes.
    std::vector<QString> neighbours;
    // The ellipsis takes one unit of the width. At 7, sixteen letters become abc…nop, which is 3 +
    // 1 + 3.
    int width;
    Shorten otherwise;
    // The protected part grows to its whole word where that fits: s01e01 stays whole at width 40,
    // as 28 + 1 + 11 units. A word of 23 units cannot fit in 10, so only its differing digit is
    // protected, giving Aaaa…1.mpg.
    QString shown;
  };
  // Kept in a variable because the case uses it twice. The neighbour is made from a copy, since
  // replace() changes the string it is called on.
  const QString episode = QStringLiteral(
      "My Favourite Series - s01e01 - The Long Episode "
      "Title.mpg");
  const Case cases[] = {
      {"fits whole",
       QStringLiteral("ep1.mpg"),
       {},
       7,
       Shorten::kMiddle,
       QStringLiteral("ep1.mpg")},
      {"no neighbours: the middle goes",
       QStringLiteral("abcdefghijklmnop"),
       {},
       7,
       Shorten::kMiddle,
       QStringLiteral("abc…nop")},
      {"no neighbours, start: the start goes",
       QStringLiteral("/home/me/videos/Season 1 (2004) remastered"),
       {},
       20,
       Shorten::kStart,
       QStringLiteral("…1 (2004) remastered")},
      {"equal neighbours: the middle goes",
       QStringLiteral("abcdefghijklmnop"),
       {QStringLiteral("abcdefghijklmnop")},
       7,
       Shorten::kMiddle,
       QStringLiteral("abc…nop")},
      {"differs in the middle: the word whole, then the end",
       episode,
       {QString(episode).replace(QStringLiteral("s01e01"),
                                 QStringLiteral("s01e02"))},
       40,
       Shorten::kMiddle,
       QStringLiteral("My Favourite Series - s01e01…e Title.mpg")},
      {"differs at the start",
       QStringLiteral("1 - A very long holiday video title.mpg"),
       {QStringLiteral("2 - A very long holiday video title.mpg")},
       20,
       Shorten::kMiddle,
       QStringLiteral("1…ay video title.mpg")},
      {"differs at the end: the start goes",
       QStringLiteral("A very long holiday video title cut1.mpg"),
       {QStringLiteral("A very long holiday video title cut2.mpg")},
       20,
       Shorten::kMiddle,
       QStringLiteral("A very long…cut1.mpg")},
      {"Japanese: digits are a word, the signs around them are not",
       QStringLiteral("第01話 とても長いエピソードのタイトル.mpg"),
       {QStringLiteral("第02話 とても長いエピソードのタイトル.mpg")},
       12,
       Shorten::kMiddle,
       QStringLiteral("第01…タイトル.mpg")},
      {"a word too long for the width: the part that differs alone",
       QStringLiteral("Aaaaaaaaaaaaaaaaaaaaaa1.mpg"),
       {QStringLiteral("Aaaaaaaaaaaaaaaaaaaaaa2.mpg")},
       10,
       Shorten::kMiddle,
       QStringLiteral("Aaaa…1.mpg")},
      {"a neighbour with more: where it has it",
       QStringLiteral("holiday video a.mpg"),
       {QStringLiteral("holiday video ab.mpg")},
       10,
       Shorten::kMiddle,
       QStringLiteral("holi…a.mpg")},
      {"what differs from both, the cut on each side",
       QStringLiteral("Show - 2024 - part 2 - the long title.mpg"),
       {QStringLiteral("Show - 2024 - part 1 - the long title.mpg"),
        QStringLiteral("Show - 2024 - part 3 - the long title.mpg")},
       12,
       Shorten::kMiddle,
       QStringLiteral("Show …2….mpg")},
      {"a surrogate pair is never split",
       QStringLiteral("𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷.mpg"),
       {},
       7,
       Shorten::kMiddle,
       QStringLiteral("𠮷…mpg")},
      {"not even an ellipsis fits",
       QStringLiteral("abc"),
       {},
       0,
       Shorten::kMiddle,
       QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString shown =
        ElideApart(c.text, c.neighbours, c.width, Units, c.otherwise);
    EXPECT_EQ(Std(shown), Std(c.shown));
    // The result may be narrower than the width. With surrogate pairs at width 7, three units on
    // the left would cut a pair in half, so one pair stays and the result has 6 units.
    EXPECT_LE(shown.size(), c.width);
    EXPECT_FALSE(SplitsAPair(shown));
  }
}

// The six episodes of one folder, at every width from what their number
// needs to what they need whole: six different texts, each with its number.
TEST(ElideApartTest, SixEpisodesReadAsSixAtEveryWidth) {
  std::vector<QString> names;
  for (int k = 1; k <= 6; ++k) {
    names.push_back(QStringLiteral("My Favourite Series - s01e0%1 - The Long "
                                   "Episode Title.mpg")
                        .arg(k));
  }
  // Eight is the least that works for every episode: six units for s01e01 and an ellipsis on each
  // side. The names are equally long, so the first one's size is the upper end for all.
  for (int width = 8; width <= names[0].size(); ++width) {
    SCOPED_TRACE(width);
    QStringList shown;
    for (size_t k = 0; k < names.size(); ++k) {
      std::vector<QString> neighbours;
      // Only the rows directly before and after count, so the first and the last episode have one
      // neighbour each.
      if (k > 0) neighbours.push_back(names[k - 1]);
      if (k + 1 < names.size()) neighbours.push_back(names[k + 1]);
      const QString text = ElideApart(names[k], neighbours, width, Units);
      EXPECT_LE(text.size(), width) << Std(text);
      // k counts from 0 and the episodes from 1.
      EXPECT_TRUE(text.contains(QStringLiteral("s01e0%1").arg(k + 1)))
          << Std(text);
      shown << text;
    }
    shown.removeDuplicates();
    // Six texts are left only if no two were equal.
    EXPECT_EQ(shown.size(), 6);
  }
}

TEST(ItemTextForTest, TheNameFirstAndTheFolderAsFarAsItFits) {
  struct Case {
    const char* what;
    QString path;
    // Whole paths, like `path` itself, so names and folders can each be compared. When the names
    // are equal, the folder keeps the part that differs and may lose its end instead of its start.
    std::vector<QString> neighbours;
    // The name is served first, then the separator, then the folder. At 17, ep1.mpg and the
    // separator take 10 and leave 7 for …ason 1. At 16 only 6 are left, and the folder is dropped
    // altogether.
    int width;
    QString name;
    // Empty when no folder is shown. A folder that fits whole is shown however short it is: /v
    // needs 7 + 3 + 2 units and appears at width 12.
    QString folder;
  };
  // The separator takes three units.
  const Case cases[] = {
      {"all of it",
       QStringLiteral("/v/Season 1/ep1.mpg"),
       {},
       100,
       QStringLiteral("ep1.mpg"),
       QStringLiteral("/v/Season 1")},
      {"the folder loses its start",
       QStringLiteral("/v/Season 1/ep1.mpg"),
       {},
       17,
       QStringLiteral("ep1.mpg"),
       QStringLiteral("…ason 1")},
      {"too little of the folder to tell anything",
       QStringLiteral("/v/Season 1/ep1.mpg"),
       {},
       16,
       QStringLiteral("ep1.mpg"),
       QString()},
      {"a short folder whole",
       QStringLiteral("/v/ep1.mpg"),
       {},
       12,
       QStringLiteral("ep1.mpg"),
       QStringLiteral("/v")},
      {"no room for the folder",
       QStringLiteral("/v/Season 1/ep1.mpg"),
       {},
       11,
       QStringLiteral("ep1.mpg"),
       QString()},
      {"a shortened name leaves no folder",
       QStringLiteral("/v/a very long name.mpg"),
       {},
       12,
       QStringLiteral("a very…e.mpg"),
       QString()},
      {"Windows names",
       QStringLiteral("C:\\videos\\ep1.mpg"),
       {},
       100,
       QStringLiteral("ep1.mpg"),
       QStringLiteral("C:\\videos")},
      {"a root keeps its separator",
       QStringLiteral("C:\\ep1.mpg"),
       {},
       100,
       QStringLiteral("ep1.mpg"),
       QStringLiteral("C:\\")},
      {"the root of POSIX",
       QStringLiteral("/ep1.mpg"),
       {},
       100,
       QStringLiteral("ep1.mpg"),
       QStringLiteral("/")},
      {"no folder at all",
       QStringLiteral("ep1.mpg"),
       {},
       100,
       QStringLiteral("ep1.mpg"),
       QString()},
      {"equal names: the folder shows what differs",
       QStringLiteral("/m/show1/season one extras/VTS_01_1.VOB"),
       {QStringLiteral("/m/show2/season one extras/VTS_01_1.VOB")},
       24,
       QStringLiteral("VTS_01_1.VOB"),
       QStringLiteral("/m/show1…")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ItemText text = ItemTextFor(c.path, c.neighbours, c.width, Units);
    EXPECT_EQ(Std(text.name), Std(c.name));
    EXPECT_EQ(Std(text.folder), Std(c.folder));
    // The separator counts only when a folder follows it, since a name alone is drawn without one.
    const int drawn =
        Units(text.name) + (text.folder.isEmpty()
                                ? 0
                                : Units(kFolderSeparator) + Units(text.folder));
    EXPECT_LE(drawn, c.width);
  }
}

// Every character that would break the row's line shows as a mark.
TEST(OneLineTest, LineBreaksAndControlCharactersShowAsMarks) {
  const struct {
    QString text;
    // A carriage return with its line feed gives one mark, while two line feeds give two. A tab
    // becomes an arrow, and other control characters become U+FFFD.
    QString shown;
  } cases[] = {
      {QStringLiteral("plain name.avi"), QStringLiteral("plain name.avi")},
      {QStringLiteral("a\nb"), QStringLiteral("a\u00B6b")},
      {QStringLiteral("a\r\nb\rc\n\nd"),
       QStringLiteral("a\u00B6b\u00B6c\u00B6\u00B6d")},
      {QStringLiteral("a\tb\x7F\x01"), QStringLiteral("a\u2192b\uFFFD\uFFFD")},
      {QStringLiteral("a\u2028b\u2029c\u0085"),
       QStringLiteral("a\u00B6b\u00B6c\u00B6")},
      {QStringLiteral("\u8868\u793A"), QStringLiteral("\u8868\u793A")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OneLine(c.text), c.shown) << c.text.toStdString();
  }
}

}  // namespace
}  // namespace zantor::ui::testing

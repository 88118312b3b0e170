/*
 * Checks that PackedStrings cuts a text into its non-blank lines and then behaves as a plain list
 * of strings. Each test copies the list into a vector through its iterators and compares that with
 * the expected strings; one takes those from TStringList, a second splitter run on the same text.
 */
#include "base/packed_strings.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/string_list.h"

namespace zantor {
namespace {

std::vector<std::string> Strings(const PackedStrings& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

// Empty lines are dropped, so these cases come out the same whether CRLF counts as one break or
// two.
TEST(PackedStringsTest, NonBlankLinesSplitAtEveryKindOfLineBreak) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"\r\n\r\n\n\r", {}},
      {"a\n\rb", {"a", "b"}},
      {"a\r\rb\r", {"a", "b"}},
      {"\r\nab  \r\n c\n", {"ab  ", " c"}},  // blanks are kept
      // Lines of blanks and tabs name nothing.
      {"a\n \n\t\r\n \t \rb\n\t", {"a", "b"}},
      // A NUL does not end the list; it stays in its line for the job
      // list's check to refuse.
      {std::string("a\0b\r\nc", 6), {std::string("a\0b", 3), "c"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Strings(PackedStrings::NonBlankLines(c.text)), c.lines)
        << testing::PrintToString(c.text);
  }
}

TEST(PackedStringsTest, LinesAgreeWithTheLineListWithoutItsEmptyLines) {
  std::string text;
  // 7919 shares no factor with 1000, so the 500 names all differ and a lost or swapped line shows.
  // The first condition that holds picks the break: 0 and 15 get CRLF, 5 a lone CR, 7 two LFs, 1
  // one LF.
  for (int i = 0; i < 500; ++i) {
    text += "D:\\cap\\" + std::to_string(i * 7919 % 1000) + ".mpg";
    text += i % 3 == 0   ? "\r\n"
            : i % 5 == 0 ? "\r"
            : i % 7 == 0 ? "\n\n"
                         : "\n";
  }
  TStringList list;
  list.SetText(text);
  std::vector<std::string> expected;
  for (const std::string& line : list.Lines()) {
    // Two LFs in a row leave an empty entry in TStringList, which NonBlankLines must not have.
    if (!line.empty()) expected.push_back(line);
  }
  EXPECT_EQ(Strings(PackedStrings::NonBlankLines(text)), expected);
}

TEST(PackedStringsTest, GrowsAndComparesAsAListOfStrings) {
  PackedStrings list = PackedStrings::NonBlankLines(std::string_view("b\nc\n"));
  PackedStrings front{"a", ""};
  front.Append(list);
  front.push_back("d");
  EXPECT_EQ(Strings(front), (std::vector<std::string>{"a", "", "b", "c", "d"}));
  EXPECT_EQ(front.size(), 5u);
  EXPECT_EQ(front[4], "d");
  EXPECT_EQ(std::distance(front.begin(), front.end()), 5);
  const std::vector<std::string> same{"a", "", "b", "c", "d"};
  // Equality goes by contents: a list built in several steps equals one built from a range.
  EXPECT_EQ(front, PackedStrings(same.begin(), same.end()));
  EXPECT_NE(front, (PackedStrings{"a", "", "b", "c"}));
  EXPECT_NE(front, (PackedStrings{"a", "", "b", "c", "e"}));
}

}  // namespace
}  // namespace zantor

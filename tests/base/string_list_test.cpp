/*
 * Checks how TStringList cuts text into lines, joins them again, deletes by index, looks up
 * name=value entries and works with files. A line break ends a line rather than separating two, so
 * text from Text() can be read back without gaining an empty line at the end. The failure tests
 * also check the message, which must hold the index or the path.
 */
#include "base/string_list.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "base/errors.h"
#include "tests/support/temp_dir.h"

namespace zantor {
namespace {

using testing::ReadBytes;
using testing::TempDirTest;
using testing::WriteBytes;

TEST(StringListTest, SplitsAtEveryKindOfLineBreak) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\n", {"a"}},
      {"a\r", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"a\n\r", {"a", ""}},  // LF then a lone CR: two breaks
      {"a\r\r\n", {"a", ""}},
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\n\r\n", {"a", ""}},              // a last empty line survives
      {std::string("a\0b\r\nc", 6), {"a"}},  // NUL ends the text
      {std::string("\0a", 2), {}},
  };
  for (const auto& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(list.Lines(), c.lines);
  }
}

TEST(StringListTest, TextEndsEveryLineWithCrLf) {
  TStringList list;
  EXPECT_EQ(list.Text(), "");
  list.SetText("a\nb");
  EXPECT_EQ(list.Text(), "a\r\nb\r\n");
  list.Add("c\r\nd");  // an appended entry keeps its own breaks
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n");
  // The added entry counts as one, so the list holds three entries up to here; reading its own
  // text back cuts that entry in two and makes four.
  list.SetText(list.Text());
  EXPECT_EQ(list.Count(), 4u);
}

TEST(StringListTest, DeleteOutsideTheListIsAListIndexError) {
  TStringList list;
  list.SetText("a\nb");
  list.Delete(0);
  EXPECT_EQ(list.Lines(), std::vector<std::string>{"b"});
  list.Delete(0);
  // With both entries gone, even index 0 is out of range.
  try {
    list.Delete(0);
    FAIL() << "deleted from an empty list";
  } catch (const EListError& error) {
    EXPECT_EQ(std::string(error.what()), "List index out of bounds (0)");
  }
}

TEST(StringListTest, ValuesFindsTheFirstNameWithoutRegardToCase) {
  TStringList list;
  list.SetText(
      "no equals sign\n"
      "vdmdir = C:\\spaced\n"
      "VDMDIR=C:\\x\n"
      "vdmdir=C:\\second\n"
      "endwav=a=b.wav\n"
      "empty=\n"
      "=nameless\n");
  const struct {
    std::string name;
    std::string value;
  } cases[] = {
      {"vdmdir", "C:\\x"},  // the first match counts; blanks are part of a name
      {"vdmdir ", " C:\\spaced"}, {"ENDWAV", "a=b.wav"}, {"empty", ""},
      {"", "nameless"},           {"missing", ""},       {"no equals sign", ""},
  };
  // The first '=' ends the name, so "endwav=a=b.wav" gives "a=b.wav". An empty value and a missing
  // name both give "", so the result alone can't tell them apart.
  for (const auto& c : cases) EXPECT_EQ(list.Values(c.name), c.value) << c.name;
}

TEST(StringListTest, ValuesFoldsLettersOfTheLocale) {
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  TStringList list;
  list.SetText("\xC3\x84RGER=1\n");  // "ÄRGER"
  EXPECT_EQ(list.Values("\xC3\xA4rger"), "1");
  // The locale belongs to the whole process, so later tests would see it too. A failed EXPECT_EQ
  // doesn't leave the test, so this line still runs after one.
  std::setlocale(LC_CTYPE, "C");
}

// GoogleTest wants one fixture class per suite, so the tests that need `dir` can't join the plain
// StringListTest suite.
class StringListFileTest : public TempDirTest {};

TEST_F(StringListFileTest, LoadAndSaveRoundTripBytes) {
  WriteBytes(dir / "in.txt", "one\ntwo\rthree\r\n\x95\x5C\r\n");
  TStringList list;
  list.LoadFromFile(dir / "in.txt");
  EXPECT_EQ(list.Count(), 4u);
  list.SaveToFile(dir / "out.txt");
  // LF and lone CR come back as CRLF, while the bytes inside a line, here 0x95 0x5C, stay as they
  // were.
  EXPECT_EQ(ReadBytes(dir / "out.txt"), "one\r\ntwo\r\nthree\r\n\x95\x5C\r\n");
}

TEST_F(StringListFileTest, MissingFileNamesThePath) {
  TStringList list;
  const std::string path = dir / "missing.ini";
  try {
    list.LoadFromFile(path);
    FAIL() << "loaded a missing file";
  } catch (const EFOpenError& error) {
    EXPECT_NE(std::string(error.what()).find("\"" + path + "\""),
              std::string::npos)
        << error.what();
  }
}

TEST_F(StringListFileTest, SaveIntoAMissingFolderNamesThePath) {
  TStringList list;
  list.Add("x");
  // The test doesn't create "no/such", so saving has to fail rather than make the folder.
  const std::string path = dir / "no/such/file.jobs";
  try {
    list.SaveToFile(path);
    FAIL() << "saved into a missing folder";
  } catch (const EFCreateError& error) {
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace zantor

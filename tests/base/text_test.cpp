#include "base/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/code_page_conversion.h"
#include "base/errors.h"

namespace zantor {
namespace {

// "表" in Shift-JIS is 0x95 0x5C: its second byte is a backslash.
const std::string kHyo = "\x95\x5C";
// "ソ" in Shift-JIS is 0x83 0x5C.
const std::string kSo = "\x83\x5C";

struct PosCase {
  std::string sub;
  std::string text;
  const CodePage* code_page;
  size_t expected;
};

TEST(PosTest, FindsTheFirstWholeCharacterOccurrence) {
  const CodePage* single = &CodePage::SingleByte();
  const CodePage* sjis = &CodePage::Cp932();
  const PosCase cases[] = {
      {"b", "abcb", single, 2},
      {"abc", "abc", single, 1},
      {"B", "abc", single, 0},  // case-sensitive
      {"", "abc", single, 0},   // empty needle
      {"a", "", single, 0},     // empty text
      {"abcd", "abc", single, 0},
      {"\\", kHyo, single, 2},       // without double-byte rules it is a byte
      {"\\", kHyo, sjis, 0},         // the second byte never matches
      {"\\", kHyo + "\\", sjis, 3},  // the real backslash after it does
      {"\\a", "D:" + kSo + "\\a", sjis, 5},
      {"\x5C"
       "b",
       kHyo + "b", sjis, 0},  // a match across a character is no match
      {".job", "x" + kHyo + ".job", sjis, 4},
      // A stray lead byte (a byte of another encoding) before a byte that
      // no double-byte code page takes second: that byte is a character.
      {"%cnt%", "\xE5\x8B\x95%cnt%", sjis, 4},
      {"\"", "\x95\"", sjis, 2},
      {"%", "\x95%", &CodePage::ByName("GBK"), 2},
  };
  for (const PosCase& c : cases) {
    EXPECT_EQ(Pos(c.sub, c.text, *c.code_page), c.expected)
        << c.sub << " in " << c.text;
  }
}

TEST(PosTest, LeadByteAtTheEndStandsAlone) {
  // A lead byte with nothing after it is a character of its own.
  EXPECT_EQ(Pos("\x95", "ab\x95", CodePage::Cp932()), 3u);
}

struct SplitCase {
  std::string path;
  const CodePage* code_page;
  std::string folder;
  std::string name;
};

TEST(ExtractFileTest, SplitsAtTheLastSeparator) {
  const CodePage* single = &CodePage::SingleByte();
  const CodePage* sjis = &CodePage::Cp932();
  const SplitCase cases[] = {
      {"D:\\cap\\clip.mpg", single, "D:\\cap\\", "clip.mpg"},
      {"D:clip.mpg", single, "D:", "clip.mpg"},
      {"clip.mpg", single, "", "clip.mpg"},
      {"D:\\cap\\", single, "D:\\cap\\", ""},
      {"C:\\", single, "C:\\", ""},
      {"/home/u/clip.avi", single, "/home/u/", "clip.avi"},
      {"/home/u\\x/clip.avi", single, "/home/u\\x/", "clip.avi"},
      {"", single, "", ""},
      // Shift-JIS: the 0x5C inside a character is no separator.
      {"D:\\" + kHyo + "\\a.avi", sjis, "D:\\" + kHyo + "\\", "a.avi"},
      {"D:\\cap\\" + kHyo + ".avi", sjis, "D:\\cap\\", kHyo + ".avi"},
      {"D:\\cap\\" + kSo, sjis, "D:\\cap\\", kSo},
      // The same bytes without double-byte rules split inside the character.
      {"D:\\cap\\" + kSo, single, "D:\\cap\\\x83\\", ""},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path, *c.code_page), c.folder) << c.path;
    EXPECT_EQ(ExtractFileName(c.path, *c.code_page), c.name) << c.path;
  }
}

// The scans that look at eight bytes at a time answer as a plain scan
// does: every length across three words, one or two marked bytes at every
// place, among fillers a word's arithmetic could take for them (bytes
// with the high bit, bytes next to the ones looked for).
TEST(WordScanTest, AnswersAsAPlainScanDoes) {
  const char fillers[] = {'a', '\x80', '\xFF', '!', ']', '0', '\x1F'};
  const char marks[] = {'\\', '/', ':', '\0', '\x1A', '\r', '\xC3', ' '};
  const auto plain_last_of = [](std::string_view text, std::string_view of) {
    for (size_t at = text.size(); at > 0; --at) {
      if (of.find(text[at - 1]) != std::string_view::npos) return at - 1;
    }
    return std::string_view::npos;
  };
  const auto plain_below = [](std::string_view text, unsigned char limit) {
    for (char c : text) {
      if (static_cast<unsigned char>(c) < limit) return true;
    }
    return false;
  };
  int wrong = 0;
  std::string first_wrong;
  const auto check = [&](const std::string& text, bool same, const char* what) {
    if (same) return;
    if (wrong++ == 0) {
      first_wrong = std::string(what) + " of a text of " +
                    std::to_string(text.size()) + " bytes: ";
      for (char c : text) {
        first_wrong +=
            std::to_string(static_cast<unsigned char>(c)) + std::string(" ");
      }
    }
  };
  for (size_t size = 0; size <= 24; ++size) {
    for (char filler : fillers) {
      for (char mark : marks) {
        for (size_t first = 0; first <= size; ++first) {
          for (size_t second = first; second <= size; ++second) {
            std::string text(size, filler);
            // A place equal to the size marks nothing.
            if (first < size) text[first] = mark;
            if (second < size) text[second] = mark;
            const std::string_view view(text);
            check(
                text,
                FindLastOf<'\\', '/', ':'>(view) == plain_last_of(view, "\\/:"),
                "FindLastOf \\ / :");
            check(text, FindLastOf<'/'>(view) == plain_last_of(view, "/"),
                  "FindLastOf /");
            check(text,
                  CountByte(view, mark) == static_cast<size_t>(std::count(
                                               text.begin(), text.end(), mark)),
                  "CountByte");
            check(text, AnyByteBelow(view, ' ') == plain_below(view, ' '),
                  "AnyByteBelow ' '");
            check(text, AnyByteBelow(view, 1) == plain_below(view, 1),
                  "AnyByteBelow 1");
            check(text,
                  IsAscii(view) ==
                      std::all_of(text.begin(), text.end(),
                                  [](char c) {
                                    return static_cast<unsigned char>(c) < 0x80;
                                  }),
                  "IsAscii");
          }
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << first_wrong;
}

TEST(IntToStrTest, PlainDecimal) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-2), "-2");
  EXPECT_EQ(IntToStr(2147483647), "2147483647");
  EXPECT_EQ(IntToStr(2147483648LL), "2147483648");
  EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
}

TEST(StrToIntTest, AcceptedForms) {
  const struct {
    std::string text;
    int32_t expected;
  } cases[] = {
      {"1", 1},
      {"0", 0},
      {"007", 7},
      {"+5", 5},
      {"-2", -2},
      {"   42", 42},
      {"  -42", -42},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$10", 16},
      {"x1f", 31},
      {"X1F", 31},
      {"0x10", 16},
      {"0XfF", 255},
      {"-$10", -16},
      {"$7FFFFFFF", 2147483647},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrToInt(c.text), c.expected) << "'" << c.text << "'";
  }
}

TEST(StrToIntTest, RejectedFormsNameTheText) {
  const std::string cases[] = {
      "",
      " ",
      "+",
      "-",
      "1 ",
      "1a",
      "a1",
      "\t1",
      "1.5",
      "1,000",
      "2147483648",
      "-2147483649",
      "99999999999",
      "$",
      "0x",
      "$1G",
      "$100000000",
      "--1",
      "+-1",
      "1\n",
      std::string("1\0", 2),
  };
  for (const std::string& text : cases) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& error) {
      if (text.find('\0') != std::string::npos)
        continue;  // what() ends at a NUL
      EXPECT_EQ(std::string(error.what()),
                "'" + text + "' is not a valid integer value");
    }
  }
}

TEST(AppendFoldedCaseTest, PutsLettersInOneCaseAsWindowsComparesNames) {
  const struct {
    std::string text;
    std::string folded;
  } cases[] = {
      {"ABC.avi", "abc.avi"},
      {"\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\x89"},  // Été
      {"\xC3\xA9T\xC3\x89", "\xC3\x89t\xC3\x89"},  // éTÉ
      {"\xD0\xB2\xD0\x92", "\xD0\x92\xD0\x92"},    // вВ
      {"\xEF\xBD\x81", "\xEF\xBC\xA1"},            // ａ → Ａ
      {"\xE5\x8B\x95", "\xE5\x8B\x95"},            // 動
      {"\xF0\x9F\x8E\xAC", "\xF0\x9F\x8E\xAC"},    // U+1F3AC
  };
  for (const auto& c : cases) {
    std::string out = "x";
    EXPECT_TRUE(AppendFoldedCase(out, c.text)) << c.text;
    EXPECT_EQ(out, "x" + c.folded) << c.text;
  }
  for (const char* bad : {"lat\xE9.avi", "\xC3", "\xED\xA0\x80"}) {
    std::string out = "x";
    EXPECT_FALSE(AppendFoldedCase(out, bad)) << bad;
    EXPECT_EQ(out, "x");
  }
}

TEST(CodePageTest, NamesAndCompleteness) {
  EXPECT_EQ(&CodePage::ByName("SHIFT_JIS"), &CodePage::Cp932());
  EXPECT_EQ(&CodePage::ByName("932"), &CodePage::Cp932());
  EXPECT_EQ(&CodePage::ByName("UTF-8"), &CodePage::SingleByte());
  EXPECT_TRUE(CodePage::ByName("GBK").IsLeadByte(0xFE));
  EXPECT_FALSE(CodePage::Cp932().IsLeadByte(0xA0));  // half-width katakana
  EXPECT_TRUE(CodePage::Cp932().IsComplete("a" + kHyo));
  EXPECT_FALSE(CodePage::Cp932().IsComplete("a\x95"));
  EXPECT_TRUE(CodePage::SingleByte().IsComplete("a\x95"));
}

}  // namespace
}  // namespace zantor

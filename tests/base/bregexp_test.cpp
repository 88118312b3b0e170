#include "base/bregexp.h"

#include <gtest/gtest.h>

#include <string>

namespace zantor {
namespace {

struct SubstCase {
  std::string command;
  std::string text;
  std::string expected;
  bool replaced;
};

TEST(SubstTest, AppliesTheCommandInPlace) {
  const SubstCase cases[] = {
      // Backslash doubling, as the generator uses it.
      {"s/\\\\/\\\\\\\\/g", "D:\\cap\\a.mpg", "D:\\\\cap\\\\a.mpg", true},
      {"s/\\\\/\\\\\\\\/g", "no backslash", "no backslash", false},
      {"s/\\\\/\\\\\\\\/g", "", "", false},
      // Without g only the first match changes.
      {"s/a/b/", "aaa", "baa", true},
      {"s/a/b/g", "aaa", "bbb", true},
      // Case-sensitive.
      {"s/A/b/g", "aaa", "aaa", false},
      {"s/A/b/gi", "aAa", "bbb", true},
      // "." is anything but LF; a negated class crosses line breaks.
      {"s/a.b/X/", "a\nb a\rb", "a\nb X", true},
      {"s/\"[^\"]*\"/Q/", "x\"a\r\nb\"y", "xQy", true},
      // Escaped delimiter and specials in the pattern.
      {"s/\\/\\/ \\$done\r\n//", "a\r\n// $done\r\n", "a\r\n", true},
      {"s/VirtualDub\\.Open\\(/O(/", "VirtualDub.Open(\"x\")", "O(\"x\")",
       true},
      // The replacement is literal; "\" makes the next character literal.
      {"s/x/\\(\\\\/", "x", "(\\", true},
      {"s/x/$input %cnt%/", "x", "$input %cnt%", true},
      {"s/x/$1$&/", "x", "$1$&", true},
      {"s/x/a\\/b/", "x", "a/b", true},
      // Another delimiter.
      {"s#/#|#g", "a/b/c", "a|b|c", true},
      // An empty replacement deletes; an empty match inserts once per position.
      {"s/[\\d]*//", "123abc", "abc", true},
      {"s/b*/-/g", "abc", "-a--c-", true},
      // Bytes above 0x7F are matched as bytes.
      {"s/\\x5C/\\//g", "\x95\x5C", "\x95/", true},
  };
  TBRegExp regexp;
  for (const SubstCase& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(regexp.Subst(c.command, text), c.replaced) << c.command;
    EXPECT_EQ(text, c.expected) << c.command;
  }
}

TEST(SubstTest, RejectedCommandsRaiseWithTheEnginesMessage) {
  const struct {
    std::string command;
    std::string message_part;
  } cases[] = {
      {"", "must begin with s"},
      {"x/a/b/", "must begin with s"},
      {"s", "must begin with s"},
      {"sa/b/c", "bad delimiter"},
      {"s/a", "pattern not terminated"},
      {"s/a/b", "replacement not terminated"},
      {"s/a/b/q", "unknown flag 'q'"},
      {"s/(/x/", "missing closing parenthesis"},
      {"s/[a/x/", "missing terminating ]"},
  };
  TBRegExp regexp;
  for (const auto& c : cases) {
    std::string text = "abc";
    try {
      regexp.Subst(c.command, text);
      ADD_FAILURE() << "accepted " << c.command;
    } catch (const EBRegExpError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message_part),
                std::string::npos)
          << c.command << ": " << error.what();
      EXPECT_EQ(text, "abc");
    }
  }
}

TEST(SubstTest, RunawayMatchingEndsWithAnError) {
  TBRegExp regexp;
  std::string text(40, 'a');
  try {
    regexp.Subst("s/(a+)+[bc]/x/", text);
    FAIL() << "a catastrophic pattern finished";
  } catch (const EBRegExpError& error) {
    EXPECT_NE(std::string(error.what()).find("limit"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(text, std::string(40, 'a'));
}

TEST(SubstTest, LongTextsAndRepeatedCommands) {
  TBRegExp regexp;
  std::string text(100000, '\\');
  EXPECT_TRUE(regexp.Subst("s/\\\\/\\\\\\\\/g", text));
  EXPECT_EQ(text, std::string(200000, '\\'));
  for (int i = 0; i < 100; ++i) {  // the compiled command is reused
    std::string small = "a\\b";
    regexp.Subst("s/\\\\/\\\\\\\\/g", small);
    ASSERT_EQ(small, "a\\\\b");
  }
}

}  // namespace
}  // namespace zantor

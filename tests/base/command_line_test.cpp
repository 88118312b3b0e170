// The Windows command-line syntax: how a command line splits into the
// program's path and its arguments, and how Wine's program paths map.

#include "base/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zantor {
namespace {

using ::testing::ElementsAreArray;

// ---------------------------------------------------------------------------
// Splitting a command line

TEST(SplitCommandLineTest, FollowsTheWindowsRules) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {R"(C:\vdm\VirtualDubMod.exe /sC:\tools\temp.jobs /c /x /r)",
       {R"(C:\vdm\VirtualDubMod.exe)", R"(/sC:\tools\temp.jobs)", "/c", "/x",
        "/r"}},
      // A quoted program path ends at the next quote; its backslashes are
      // plain, even the one before the quote.
      {R"("C:\Program Files\vdm\VirtualDubMod.exe" /s"C:\my tools\temp.jobs" /c)",
       {R"(C:\Program Files\vdm\VirtualDubMod.exe)",
        R"(/sC:\my tools\temp.jobs)", "/c"}},
      {R"("C:\odd\" x)", {R"(C:\odd\)", "x"}},
      // Unquoted, the program path ends at the first blank.
      {R"(C:\Program Files\vdm\VirtualDubMod.exe /s)",
       {R"(C:\Program)", R"(Files\vdm\VirtualDubMod.exe)", "/s"}},
      {"  prog \t a\t\tb  ", {"prog", "a", "b"}},
      {"", {}},
      {" \t ", {}},
      {"prog", {"prog"}},
      // Backslashes count only before a quote: 2n give n and the quote
      // opens or closes, 2n+1 give n and a literal quote.
      {R"(p a\b a\\b)", {"p", R"(a\b)", R"(a\\b)"}},
      {R"(p a\"b)", {"p", R"(a"b)"}},
      {R"(p a\\"b c")", {"p", R"(a\b c)"}},
      {R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {R"(p "a b\\" c)", {"p", R"(a b\)", "c"}},
      {R"(p "" x)", {"p", "", "x"}},
      // Two quotes inside a quoted part: a literal quote, and the part ends.
      {R"(p "a""b" c)", {"p", R"(a"b c)"}},
      {R"(p """a""" c)", {"p", R"("a")", "c"}},
      {R"(p "unclosed arg)", {"p", "unclosed arg"}},
      {R"("p"x y)", {"p", "x", "y"}},
      {"p $HOME;echo|x", {"p", "$HOME;echo|x"}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(SplitCommandLine(c.line), ElementsAreArray(c.args)) << c.line;
  }
}

TEST(PosixProgramPathTest, TurnsBackslashesIntoFolderSeparators) {
  struct Case {
    const char* windows_path;
    const char* posix_path;
  };
  const Case cases[] = {
      {R"(/opt/vdm\VirtualDubMod.exe)", "/opt/vdm/VirtualDubMod.exe"},
      {R"(Z:\opt\vdm\VirtualDubMod.exe)", "/opt/vdm/VirtualDubMod.exe"},
      {R"(z:/opt/x.exe)", "/opt/x.exe"},
      {R"(\VirtualDubMod.exe)", "/VirtualDubMod.exe"},
      {R"(C:\vdm\VirtualDubMod.exe)", "C:/vdm/VirtualDubMod.exe"},
      {"relative/prog", "relative/prog"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PosixProgramPath(c.windows_path), c.posix_path) << c.windows_path;
  }
}

}  // namespace
}  // namespace zantor

/*
 * Checks that UserDataFolder() takes its result from the environment: LOCALAPPDATA on Windows,
 * elsewhere XDG_DATA_HOME with a default under HOME. The table test sets one variable per case and
 * compares the folder, which must end in a single separator whether or not the value had one.
 */
#include "base/user_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "tests/support/scoped_env.h"

namespace zantor {
namespace {

using testing::ScopedEnv;

TEST(UserDataFolderTest, ComesFromTheEnvironmentWithOneFinalSeparator) {
  const struct {
    const char* what;
    std::string variable, value, expected;
  } cases[] = {
#ifdef _WIN32
      {"local application data", "LOCALAPPDATA",
       "C:\\Users\\me\\AppData\\Local", "C:\\Users\\me\\AppData\\Local\\"},
      {"with its separator", "LOCALAPPDATA", "D:\\data\\", "D:\\data\\"},
#else
      {"XDG_DATA_HOME", "XDG_DATA_HOME", "/srv/me/data", "/srv/me/data/"},
      {"with its separator", "XDG_DATA_HOME", "/srv/me/data/", "/srv/me/data/"},
      // A relative or empty value is no value: the default under HOME.
      {"relative XDG_DATA_HOME", "XDG_DATA_HOME", "data",
       "/home/me/.local/share/"},
      {"empty XDG_DATA_HOME", "XDG_DATA_HOME", "", "/home/me/.local/share/"},
#endif
  };
#ifndef _WIN32
  // Fixed so that the fallback cases expect /home/me/.local/share/ whatever account runs the test.
  ScopedEnv home("HOME", "/home/me");
#endif
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv variable(c.variable.c_str(), c.value);
    EXPECT_EQ(UserDataFolder(), c.expected);
  }
}

#ifdef _WIN32
TEST(UserDataFolderTest, WithoutLocalAppDataItIsAnError) {
  ScopedEnv variable("LOCALAPPDATA", "");
  // Windows has no second variable to fall back on here, so an empty value must throw.
  EXPECT_THROW(UserDataFolder(), Exception);
}
#endif

}  // namespace
}  // namespace zantor

// The choice of the program folder on the Win32 API (under Wine on Linux):
// a program folder that the system refuses to write into sends the program
// to the user's own folder in %LOCALAPPDATA%.

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "base/file_io.h"
#include "base/file_status.h"
#include "core/locations.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/windows/windows_support.h"

namespace zantor {
namespace {

using testing::ScopedEnv;
using testing::Win;

TEST(ProgramFolderTest, AFolderTheSystemRefusesSendsTheProgramToLocalAppData) {
  const std::optional<std::string> refused = testing::RefusingFolder();
  if (!refused) GTEST_SKIP() << "no folder here refuses this user";
  testing::TempDir data;
  const std::string local = Win(data.path());
  ScopedEnv local_app_data("LOCALAPPDATA", local.substr(0, local.size() - 1));

  const Locations locations = ProgramLocations(*refused + "zantor.exe");
  EXPECT_EQ(locations.app_dir, local + "zantor\\");
  EXPECT_EQ(locations.job_dir, local + "zantor\\job\\");
  EXPECT_TRUE(IsFolder(local + "zantor"));
  EXPECT_TRUE(FolderWritable(locations.app_dir));
}

TEST(ProgramFolderTest, AWritableFolderStaysTheProgramFolder) {
  testing::TempDir program;
  testing::TempDir data;
  ScopedEnv local_app_data("LOCALAPPDATA", Win(data.path()));
  const Locations locations =
      ProgramLocations(Win(program.path()) + "zantor.exe");
  EXPECT_EQ(locations.app_dir, Win(program.path()));
  EXPECT_FALSE(IsFolder(Win(data.path()) + "zantor"));
}

}  // namespace
}  // namespace zantor

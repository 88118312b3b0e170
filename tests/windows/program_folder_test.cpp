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

// A folder that refuses every writer: under Wine, Linux's sysfs through
// drive Z: (root may not create files there either); on Windows the
// programs folder, which a user who is no elevated administrator may not
// write.
std::optional<std::string> RefusingFolder() {
  std::string candidates[] = {"Z:\\sys\\", ""};
  char program_files[MAX_PATH];
  const DWORD n =
      GetEnvironmentVariableA("ProgramFiles", program_files, MAX_PATH);
  if (n > 0 && n < MAX_PATH) candidates[1] = std::string(program_files) + "\\";
  for (const std::string& folder : candidates) {
    if (!folder.empty() && IsFolder(folder) && !FolderWritable(folder))
      return folder;
  }
  return std::nullopt;
}

TEST(ProgramFolderTest, AFolderTheSystemRefusesSendsTheProgramToLocalAppData) {
  const std::optional<std::string> refused = RefusingFolder();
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

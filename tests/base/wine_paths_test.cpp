// Paths as a Windows program under Wine names them, mapped through a Wine
// prefix's drive table to the POSIX files they stand for.

#include "base/wine_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

// Wine runs on POSIX systems only.
#ifndef _WIN32
namespace zantor {
namespace {

class WinePosixPathTest : public testing::TempDirTest {};

TEST_F(WinePosixPathTest, MapsDrivesThroughThePrefix) {
  namespace fs = std::filesystem;
  const std::string prefix = dir / "prefix";
  fs::create_directories(prefix + "/dosdevices");
  fs::create_directories(prefix + "/drive_c");
  // As Wine lays them out: C: relative to the table, others absolute.
  fs::create_symlink("../drive_c", prefix + "/dosdevices/c:");
  fs::create_symlink("/srv/media/", prefix + "/dosdevices/e:");

  struct Case {
    const char* path;
    std::optional<std::string> posix;
  } cases[] = {
      {R"(C:\Program Files\VirtualDubMod\VirtualDubMod.exe)",
       prefix + "/drive_c/Program Files/VirtualDubMod/VirtualDubMod.exe"},
      {R"(c:/x.avi)", prefix + "/drive_c/x.avi"},
      {R"(E:\out\ep1.avi)", "/srv/media/out/ep1.avi"},
      {R"(E:)", "/srv/media"},
      {R"(Z:\home\me\a.mpg)", "/home/me/a.mpg"},  // no z: in this table
      {"/home/me/a b.mpg", "/home/me/a b.mpg"},
      {R"(D:\cap\a.mpg)", std::nullopt},  // not mapped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WinePosixPath(c.path, prefix), c.posix) << c.path;
  }
}

}  // namespace
}  // namespace zantor
#endif

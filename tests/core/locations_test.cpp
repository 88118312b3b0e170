#include "core/locations.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "tests/support/temp_dir.h"

namespace zantor {
namespace {

using testing::WriteBytes;

TEST(LocationsTest, EverythingLiesBesideTheExecutable) {
  const struct {
    std::string executable, app_dir, job_dir;
  } cases[] = {
#ifdef _WIN32
      {"D:\\apps\\tool\\zantor.exe", "D:\\apps\\tool\\",
       "D:\\apps\\tool\\job\\"},
      {"C:\\zantor.exe", "C:\\", "C:\\job\\"},
#else
      {"/opt/apps/tool/zantor", "/opt/apps/tool/", "/opt/apps/tool/job/"},
      {"/zantor", "/", "/job/"},
      {"/opt/a b/renamed-tool", "/opt/a b/", "/opt/a b/job/"},
#endif
  };
  for (const auto& c : cases) {
    Locations locations = LocationsFor(c.executable);
    EXPECT_EQ(locations.app_dir, c.app_dir);
    EXPECT_EQ(locations.job_dir, c.job_dir);
  }
}

class SettingsTest : public testing::TempDirTest {};

TEST_F(SettingsTest, MissingFileNamesItsFullPath) {
  try {
    LoadSettings(dir.path());
    FAIL() << "loaded a missing settings file";
  } catch (const EFOpenError& error) {
    EXPECT_NE(
        std::string(error.what()).find("\"" + dir.path() + "zantor.ini\""),
        std::string::npos)
        << error.what();
  }
}

TEST_F(SettingsTest, LookupsByName) {
  const struct {
    const char* what;
    std::string file;
    std::string vdmdir, endwav;
  } cases[] = {
      {"both keys", "vdmdir=C:\\Tools\\VirtualDubMod\r\nendwav=end.wav\r\n",
       "C:\\Tools\\VirtualDubMod", "end.wav"},
      {"upper-case key", "VDMDIR=C:\\x", "C:\\x", ""},
      {"blanks around =", "vdmdir = C:\\x\n", "", ""},
      {"first line counts", "vdmdir=first\nvdmdir=second\n", "first", ""},
      {"= inside the value", "endwav=a=b.wav", "", "a=b.wav"},
      {"LF breaks", "vdmdir=a\nendwav=b\n", "a", "b"},
      {"CR breaks", "vdmdir=a\rendwav=b\r", "a", "b"},
      {"empty file", "", "", ""},
      {"lines without =", "vdmdir\n[section]\n", "", ""},
  };
  for (const auto& c : cases) {
    WriteBytes(dir / "zantor.ini", c.file);
    TStringList settings = LoadSettings(dir.path());
    EXPECT_EQ(settings.Values("vdmdir"), c.vdmdir) << c.what;
    EXPECT_EQ(settings.Values("endwav"), c.endwav) << c.what;
  }
}

}  // namespace
}  // namespace zantor

/*
 * Checks where the program finds its files: the folders derived from an executable's path, the
 * lookups in zantor.ini, and the choice between the program folder and a folder of the user's own.
 * The last group lays out a small installed program in a temporary folder, calls ProgramLocations
 * through Choose(), and compares both the returned paths and what lies on disk. What one Choose()
 * leaves on disk is what the next one finds, so a second call in a test stands for a later start.
 */
#include "core/locations.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#ifndef _WIN32
#include "tests/support/unprivileged_user.h"
#endif

namespace zantor {
namespace {

namespace fs = std::filesystem;
using testing::Exists;
using testing::FolderNames;
using testing::ReadBytes;
using testing::ScopedEnv;
using testing::WriteBytes;

TEST(LocationsTest, EverythingLiesBesideTheExecutable) {
  // Both folders end in a delimiter, and the executable's own name plays no part. The root case
  // pins that the delimiter is not doubled: /zantor must give / and /job/.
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
    // The name is appended without a delimiter, so dir.path() must end in one. The quotes make the
    // search match the whole path.
    EXPECT_NE(
        std::string(error.what()).find("\"" + dir.path() + "zantor.ini\""),
        std::string::npos)
        << error.what();
  }
}

TEST_F(SettingsTest, LookupsByName) {
  // The name is what stands before the first =, compared without regard to case but with its
  // blanks: "vdmdir = C:\x" holds the name "vdmdir ", so looking up "vdmdir" gives an empty
  // string. Splitting at the first = keeps a=b.wav whole.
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

// The choice of the program folder. The user's data folder comes from
// XDG_DATA_HOME; "not writable" is a program folder without write rights,
// which binds root too because the cases run as an unprivileged user.
class ProgramLocationsTest : public testing::TempDirTest {
 protected:
  // The folders must exist before the writes. The home folder is left unmade, so a test can tell
  // whether ProgramLocations made it.
  void SetUp() override {
    fs::create_directories(program + "job/old");
    WriteBytes(program + "zantor.ini", kSettings);
    WriteBytes(program + "end.wav", "RIFF sound");
    WriteBytes(program + "job/example.job", "example");
    WriteBytes(program + "job/old/x.job", "old");
  }

  Locations Choose() { return ProgramLocations(program + "zantor"); }

#ifndef _WIN32
  // Runs `body` as a user who may not write the program folder.
  void InstalledForAllUsers(const std::function<void()>& body) {
    // A fatal assertion in body returns from body alone, so the write rights still come back. Mode
    // 0555 bars adding and removing names in the program folder itself; what is already inside
    // keeps its own mode.
    testing::RunAsUnprivilegedUser(dir.path(), [&] {
      ASSERT_EQ(chmod(program.c_str(), 0555), 0);
      body();
      chmod(program.c_str(), 0755);
    });
  }
#endif

  static constexpr char kSettings[] = "vdmdir=/opt/vdm\r\nendwav=end.wav\r\n";
  // Members are initialised in the order of declaration, and both own and data_home_ are built
  // from data, so data must stay above them.
  const std::string program = dir / "opt/zantor/";
  const std::string data = dir / "home/.local/share/";
  const std::string own = data + "zantor/";
  ScopedEnv data_home_{"XDG_DATA_HOME", data};
};

TEST_F(ProgramLocationsTest, AWritableProgramFolderIsUsedAsItIs) {
  const Locations locations = Choose();
  EXPECT_EQ(locations.app_dir, program);
  EXPECT_EQ(locations.job_dir, program + "job" + kPathDelim);
  EXPECT_FALSE(Exists(dir / "home")) << "made the user's folder";
}

#ifndef _WIN32  // POSIX only: modes bind only a user who is not root
TEST_F(ProgramLocationsTest, TheFirstStartCopiesTheProgramFolderToTheUsers) {
  InstalledForAllUsers([&] {
    const Locations locations = Choose();
    EXPECT_EQ(locations.app_dir, own);
    EXPECT_EQ(locations.job_dir, own + "job/");
    EXPECT_EQ(FolderNames(own),
              (std::vector<std::string>{"end.wav", "job", "zantor.ini"}));
    EXPECT_EQ(ReadBytes(own + "zantor.ini"), kSettings);
    EXPECT_EQ(ReadBytes(own + "end.wav"), "RIFF sound");
    EXPECT_EQ(FolderNames(own + "job"),
              (std::vector<std::string>{"example.job", "old"}));
    EXPECT_EQ(ReadBytes(own + "job/example.job"), "example");
    EXPECT_EQ(ReadBytes(own + "job/old/x.job"), "old");
  });
  // The copy must leave its source as it was: nothing moved out, nothing added.
  EXPECT_EQ(FolderNames(program),
            (std::vector<std::string>{"end.wav", "job", "zantor.ini"}));
}

TEST_F(ProgramLocationsTest, ALaterStartKeepsWhatTheUserMadeOfTheirFolder) {
  InstalledForAllUsers([&] {
    Choose();
    WriteBytes(own + "zantor.ini", "vdmdir=/home/me/vdm\nendwav=end.wav\n");
    fs::remove(own + "job/example.job");
    WriteBytes(own + "job/mine.job", "mine");
    fs::remove(own + "end.wav");
    // The program's settings now name no sound, while the user's still say endwav=end.wav. The
    // sound can therefore return below only if its name is read from the user's copy.
    WriteBytes(program + "zantor.ini", "vdmdir=/elsewhere\n");

    EXPECT_EQ(Choose().app_dir, own);
    EXPECT_EQ(ReadBytes(own + "zantor.ini"),
              "vdmdir=/home/me/vdm\nendwav=end.wav\n");
    // A template the user deleted stays deleted; a missing sound returns.
    EXPECT_EQ(FolderNames(own + "job"),
              (std::vector<std::string>{"mine.job", "old"}));
    EXPECT_EQ(ReadBytes(own + "end.wav"), "RIFF sound");
  });
}

TEST_F(ProgramLocationsTest, TheSoundCopiedIsTheOneTheSettingsName) {
  const struct {
    const char* endwav;
    std::vector<std::string> own_names;
  } cases[] = {
      {"sounds/done.wav", {"job", "sounds", "zantor.ini"}},
      {"end.wav", {"end.wav", "job", "zantor.ini"}},
      // Nothing outside the user's folder, and nothing that is not there.
      {"../end.wav", {"job", "zantor.ini"}},
      {"missing.wav", {"job", "zantor.ini"}},
      {"", {"job", "zantor.ini"}},
  };
  fs::create_directories(program + "sounds");
  WriteBytes(program + "sounds/done.wav", "RIFF done");
  InstalledForAllUsers([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.endwav);
      // Removing the user's folder makes every case a first start. The program folder is opened
      // just long enough to rewrite its settings, then closed again so that Choose() has to turn
      // to the user's folder.
      fs::remove_all(own);
      chmod(program.c_str(), 0755);
      WriteBytes(program + "zantor.ini", std::string("endwav=") + c.endwav);
      chmod(program.c_str(), 0555);
      Choose();
      EXPECT_EQ(FolderNames(own), c.own_names);
    }
  });
  // Taken from the user's folder, ../end.wav leads to this path, one level above it.
  EXPECT_FALSE(Exists(data + "end.wav"));
}

TEST_F(ProgramLocationsTest, AUserFolderThatCannotBeMadeIsAnErrorNamingIt) {
  fs::create_directories(data);
  InstalledForAllUsers([&] {
    ASSERT_EQ(chmod(data.c_str(), 0555), 0);
    try {
      Choose();
      // ADD_FAILURE lets the lambda go on, where FAIL would return from it and skip giving the
      // rights on the data folder back.
      ADD_FAILURE() << "chose a folder that cannot be made";
    } catch (const EFolderError& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot create folder \"" + data +
                                               "zantor\". Permission denied");
    }
    chmod(data.c_str(), 0755);
  });
}

// The job folder appears whole or not at all, so a start after a failed
// one finishes the copy rather than keeping half of it.
TEST_F(ProgramLocationsTest, ATemplateThatCannotBeCopiedIsAnErrorNamingIt) {
  InstalledForAllUsers([&] {
    // The unreadable file lies one level down, so the copy has to fail inside a subfolder, and the
    // error must name that file by its full path.
    ASSERT_EQ(chmod((program + "job/old/x.job").c_str(), 0), 0);
    try {
      Choose();
      ADD_FAILURE() << "filled the folder without a template";
    } catch (const EFOpenError& error) {
      EXPECT_EQ(std::string(error.what()),
                "Cannot open file \"" + program +
                    "job/old/x.job\". Permission denied");
    }
    EXPECT_FALSE(Exists(own + "job"));

    ASSERT_EQ(chmod((program + "job/old/x.job").c_str(), 0644), 0);
    EXPECT_EQ(Choose().job_dir, own + "job/");
    EXPECT_EQ(FolderNames(own + "job"),
              (std::vector<std::string>{"example.job", "old"}));
    EXPECT_EQ(ReadBytes(own + "job/old/x.job"), "old");
    // The exact listing also shows that the failed start left no partial folder behind under
    // another name.
    EXPECT_EQ(FolderNames(own),
              (std::vector<std::string>{"end.wav", "job", "zantor.ini"}));
  });
}
#endif

}  // namespace
}  // namespace zantor

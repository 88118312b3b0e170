/*
 * Checks how a list of input names becomes the list of files to encode: the natural order of
 * names, the extensions that count as video, and the walk that puts a folder's files in the
 * folder's place. The walk runs on real trees in a temporary folder. The fixture builds a tree
 * from short strings, puts the temporary path before the inputs, and strips it again from the
 * files and notes that come back, so the expectations hold with either path separator. Files,
 * notes and the stopped flag are checked together, since a folder that gives nothing shows up in
 * the notes alone.
 */
#include "core/input_expansion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/string_list.h"
#include "base/text.h"
#include "tests/support/temp_dir.h"
#ifndef _WIN32
#include "tests/support/unprivileged_user.h"
#endif

namespace zantor {
namespace {

namespace fs = std::filesystem;
using testing::TempDirTest;
using testing::WriteBytes;
using Names = std::vector<std::string>;

TEST(NaturalLessTest, OrdersNumbersByValueAndIgnoresLetterCase) {
  struct Case {
    const char* before;
    const char* after;
  };
  // Digit runs compare as whole numbers: "ep2" goes before "ep10" although '2' is the greater
  // byte. The last pair has 20 and 21 digits, more than 64 bits hold, so the comparison must not
  // depend on converting a run to a built-in integer.
  const Case cases[] = {
      {"ep2.avi", "ep10.avi"},
      {"ep9", "ep10"},
      {"Ep1.avi", "ep2.avi"},
      {"ep2.avi", "EP10.avi"},
      {"a.avi", "B.avi"},
      {"part 1 of 2", "part 10 of 2"},
      {"v1.9", "v1.10"},
      {"ep", "ep1"},
      {"x99", "x100"},
      // Equal but for case or leading zeros: the bytes decide, so the
      // order stays total.
      {"EP1", "ep1"},
      {"ep01", "ep1"},
      {"ep1", "ep2a"},
      {"99999999999999999999", "100000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " < " + c.after);
    EXPECT_TRUE(NaturalLess(c.before, c.after));
    // The reverse must fail too: a sort needs a strict order, and a comparison that ignored case
    // and stopped there would call "EP1" and "ep1" equal.
    EXPECT_FALSE(NaturalLess(c.after, c.before));
  }
  EXPECT_FALSE(NaturalLess("ep1", "ep1"));
}

TEST(InputTypesTest, TheSettingReplacesTheDefaultAndCaseIsIgnored) {
  struct Case {
    const char* what;
    const char* settings;
    std::vector<std::string> extensions;
  };
  // The vectors are compared element by element, so the order of the setting is kept, and
  // extensions come out in lower case without leading dots. A value of blanks counts as no
  // setting; otherwise no file at all would match.
  const Case cases[] = {
      {"no key",
       "vdmdir=C:\\vdm\r\n",
       {"avi", "mpg", "mpeg", "m1v", "m2v", "mpv", "vob", "ogm", "mkv", "divx",
        "avs"}},
      {"blanks only",
       "inputtypes=  \r\n",
       {"avi", "mpg", "mpeg", "m1v", "m2v", "mpv", "vob", "ogm", "mkv", "divx",
        "avs"}},
      {"a list of its own",
       "InputTypes=MP4  ts\tAVI\r\n",
       {"mp4", "ts", "avi"}},
      {"dots dropped", "inputtypes=.mp4 ..ts\r\n", {"mp4", "ts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TStringList settings;
    settings.SetText(c.settings);
    EXPECT_EQ(InputTypes::FromSettings(settings).extensions, c.extensions);
  }

  const InputTypes types = InputTypes::FromList("avi mkv");
  // Only what follows the last dot counts, in either case, and nothing need stand before that dot.
  for (const char* name : {"a.avi", "a.AVI", "a.b.Mkv", ".avi"})
    EXPECT_TRUE(types.Matches(name)) << name;
  for (const char* name : {"avi", "a.avi.txt", "a.avix", "a.av", "a."})
    EXPECT_FALSE(types.Matches(name)) << name;
}

class ExpandInputsTest : public TempDirTest {
 protected:
  // Makes the files and folders of `tree` (a name ending in "/" is a
  // folder; "name -> target" is a symbolic link), relative to `dir`.
  void Make(const Names& tree) {
    for (const std::string& entry : tree) {
      // The arrow is four characters long, hence the + 4 below. The target is stored as written,
      // so a relative one is resolved from the folder that holds the link: "v/sub/back -> ../../v"
      // leads to `v` below `dir`. No parent is created for a link, so an earlier entry must have
      // made it.
      const size_t arrow = entry.find(" -> ");
      if (arrow != std::string::npos) {
        fs::create_directory_symlink(entry.substr(arrow + 4),
                                     Native(entry.substr(0, arrow)));
      } else if (entry.back() == '/') {
        fs::create_directories(Native(entry));
      } else {
        fs::create_directories(fs::path(Native(entry)).parent_path());
        WriteBytes(Native(entry), "x");
      }
    }
  }

  // `relative` below `dir`, with the system's separator.
  std::string Native(std::string relative) const {
    std::replace(relative.begin(), relative.end(), '/', kPathDelim);
    return dir / relative;
  }

  // The expansion of `inputs` (below `dir`), the names given back relative
  // to `dir` with "/" as separator; the notes likewise.
  ExpandedInputs Expand(
      const Names& inputs,
      const InputTypes& types = InputTypes::FromList(kDefaultInputTypes)) {
    Names given;
    for (const std::string& input : inputs) given.push_back(Native(input));
    ExpandedInputs expanded =
        ExpandInputs(PackedStrings(given.begin(), given.end()), types);
    for (std::string& note : expanded.notes) note = Relative(note);
    return expanded;
  }

  Names Files(const ExpandedInputs& expanded) const {
    Names files;
    for (std::string_view file : expanded.files) {
      files.push_back(Relative(std::string(file)));
    }
    return files;
  }

  std::string Relative(std::string text) const {
    // The path is searched for, not expected at the start, because a note has words before it: "no
    // video files in " and then the name. Text without the path, such as a bare "x.avi", keeps its
    // name.
    const size_t at = text.find(dir.path());
    if (at != std::string::npos) text.erase(at, dir.path().size());
    std::replace(text.begin(), text.end(), kPathDelim, '/');
    return text;
  }
};

TEST_F(ExpandInputsTest, AFolderGivesItsVideoFilesFolderByFolder) {
  struct Case {
    const char* what;
    Names tree;
    Names inputs;
    Names files;
    Names notes;
    const char* types = kDefaultInputTypes.data();
  };
  // Sub-folders follow in natural order too, `b2` before `b10`, and one is finished with all below
  // it before the next begins. The last case shows that notes are given per input: the empty
  // `v/sub` gets none of its own, only `v` does.
  const Case cases[] = {
      {"natural order, files before sub-folders, only video files",
       {"v/ep10.avi", "v/ep2.AVI", "v/Ep1.mkv", "v/readme.txt", "v/b10/z.mpg",
        "v/b2/y.vob", "v/a/x.mpg", "v/a/deeper/w.avs", "v/a/k.m2v"},
       {"v"},
       {"v/Ep1.mkv", "v/ep2.AVI", "v/ep10.avi", "v/a/k.m2v", "v/a/x.mpg",
        "v/a/deeper/w.avs", "v/b2/y.vob", "v/b10/z.mpg"},
       {}},
      {"the setting's extensions replace the default ones",
       {"v/a.mp4", "v/b.TS", "v/c.avi"},
       {"v"},
       {"v/a.mp4", "v/b.TS"},
       {},
       "mp4 ts"},
      {"hidden files and folders are skipped",
       {"v/.h.avi", "v/.hidden/x.avi", "v/ok.avi"},
       {"v"},
       {"v/ok.avi"},
       {}},
      {"a folder name with a final separator",
       {"v/a.avi"},
       {"v/"},
       {"v/a.avi"},
       {}},
      {"files given themselves are kept, whatever they are, in their place",
       {"v/a.avi", "notes.txt"},
       {"notes.txt", "v", "missing.avi", "notes.txt"},
       {"notes.txt", "v/a.avi", "missing.avi", "notes.txt"},
       {}},
      {"the same folder given twice gives its files twice",
       {"v/a.avi"},
       {"v", "v"},
       {"v/a.avi", "v/a.avi"},
       {}},
      {"a folder without video files adds nothing and says so",
       {"v/readme.txt", "v/sub/", "e/"},
       {"v", "e", "x.avi"},
       {"x.avi"},
       {"no video files in v", "no video files in e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one temporary folder, so files left in `v` or `e` by the case before would
    // turn up in this one.
    fs::remove_all(dir / "v");
    fs::remove_all(dir / "e");
    Make(c.tree);
    const ExpandedInputs expanded =
        Expand(c.inputs, InputTypes::FromList(c.types));
    EXPECT_EQ(Files(expanded), c.files);
    EXPECT_EQ(expanded.notes, c.notes);
  }
}

TEST_F(ExpandInputsTest, LinksToFoldersAreFollowedAndALoopIsWalkedOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a right that tests do not have here";
#else
  // Both `v/self` and `v/sub/back` lead to `v`, which is already being walked, so they add
  // nothing. `v/other` leads to a folder not yet seen, and its file is named through the link, not
  // as `w/c.avi`.
  Make({"v/a.avi", "v/sub/b.avi", "w/c.avi", "v/sub/back -> ../../v",
        "v/other -> ../w", "v/self -> ."});
  const ExpandedInputs expanded = Expand({"v"});
  EXPECT_EQ(Files(expanded),
            (Names{"v/a.avi", "v/other/c.avi", "v/sub/b.avi"}));
  EXPECT_TRUE(expanded.notes.empty());
#endif
}

// A long run of names in one folder is answered from one listing of that
// folder: the folders and links among the names must still be found.
TEST_F(ExpandInputsTest, FoldersAmongManyNamesOfOneFolderAreFound) {
  Make({"v/a.avi", "w/c.avi", "f01.avi", "f03.avi"});
  Names inputs;
  Names files;
  // Of f00 to f19 only f01 and f03 exist; the others must still come through in their places. The
  // folder goes in after f07, in the middle of the run.
  for (int k = 0; k < 20; ++k) {
    const std::string name =
        "f" + std::to_string(k / 10) + std::to_string(k % 10) + ".avi";
    inputs.push_back(name);
    files.push_back(name);
    if (k == 7) {
      inputs.push_back("v");
      files.push_back("v/a.avi");
    }
  }
#ifndef _WIN32
  Make({"lnk -> w"});
  inputs.push_back("lnk");
  files.push_back("lnk/c.avi");
#endif
  inputs.push_back("f99.avi");
  files.push_back("f99.avi");
  const ExpandedInputs expanded = Expand(inputs);
  EXPECT_EQ(Files(expanded), files);
  EXPECT_TRUE(expanded.notes.empty());
}

TEST_F(ExpandInputsTest, AnUnreadableSubFolderIsSkippedAndNamed) {
#ifdef _WIN32
  GTEST_SKIP() << "folder rights are no POSIX mode bits here";
#else
  // `v/z` sorts after `v/locked`, so its file proves that the walk goes on past the folder it
  // cannot read.
  Make({"v/a.avi", "v/locked/x.avi", "v/z/y.avi"});
  fs::permissions(dir / "v/locked", fs::perms::none);
  // Root reads every folder: the walk runs as a user whom the mode binds.
  testing::RunAsUnprivilegedUser(dir.path(), [&] {
    const ExpandedInputs expanded = Expand({"v"});
    EXPECT_EQ(Files(expanded), (Names{"v/a.avi", "v/z/y.avi"}));
    EXPECT_EQ(expanded.notes, Names{"cannot read v/locked"});
  });
  // Without its rights back the folder could not be emptied when the temporary folder is removed.
  fs::permissions(dir / "v/locked", fs::perms::owner_all);
#endif
}

// The walk tells how far it got after each folder it lists, and stops
// where it is told to: what it found until then stays, the inputs after the
// one being walked are left out, and no note says a folder gave nothing.
TEST_F(ExpandInputsTest, TheWalkTellsItsProgressAndStopsWhenTold) {
  // Six folders are listed: `v`, its four sub-folders and `w`. `v` counts as the first though it
  // holds no file itself, so the third is `v/b`.
  Make({"v/a/1.avi", "v/b/2.avi", "v/c/3.avi", "v/d/4.avi", "w/5.avi"});
  const struct {
    const char* what;
    size_t stop_after;  // folders; 0 for never
    Names files;
    std::vector<size_t> folders_told;
  } cases[] = {
      {"never stopped",
       0,
       {"v/a/1.avi", "v/b/2.avi", "v/c/3.avi", "v/d/4.avi", "x.avi", "w/5.avi"},
       {1, 2, 3, 4, 5, 6}},
      {"stopped in the third folder", 3, {"v/a/1.avi", "v/b/2.avi"}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<size_t> folders_told;
    std::vector<size_t> files_told;
    Names given = {Native("v"), "x.avi", Native("w")};
    const ExpandedInputs expanded =
        ExpandInputs(PackedStrings(given.begin(), given.end()),
                     InputTypes::FromList(kDefaultInputTypes),
                     [&](size_t folders, size_t files) {
                       folders_told.push_back(folders);
                       files_told.push_back(files);
                       // Counting starts at 1, so a stop_after of 0 never matches and the walk
                       // runs to its end.
                       return folders != c.stop_after;
                     });
    EXPECT_EQ(Files(expanded), c.files);
    EXPECT_EQ(expanded.stopped, c.stop_after != 0);
    EXPECT_TRUE(expanded.notes.empty());
    EXPECT_EQ(folders_told, c.folders_told);
    // The files found so far, counted as they come.
    EXPECT_TRUE(std::is_sorted(files_told.begin(), files_told.end()));
    // The full count of 6 includes "x.avi", which was given as a file. In the stopped case the
    // files of the third folder are already counted when the walk is told to stop, which gives 2.
    EXPECT_EQ(files_told.back(), c.stop_after == 0 ? 6u : 2u);
  }
}

}  // namespace
}  // namespace zantor

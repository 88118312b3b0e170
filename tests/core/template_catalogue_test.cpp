/*
 * Checks which files a scan of a template folder reports, by which path and in which order. A
 * folder's listing order is unspecified, so the order tests derive their expectation from a
 * listing of the same folder and first compare it, sorted, with a fixed list. Scanned turns the
 * platform's separators into "/" for these comparisons, while the loading test passes the raw
 * entries on to MakeJobList. The folder must stay unchanged between the listing and the scan, or
 * the two orders could differ.
 */
#include "core/template_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/bregexp.h"
#include "base/text.h"
#include "core/job_list.h"
#include "tests/support/temp_dir.h"
#ifndef _WIN32
#include "tests/support/unprivileged_user.h"
#endif

namespace zantor {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDirTest;
using testing::WriteBytes;
using Entries = std::vector<std::string>;

// The catalogue of `folder`, written with "/" for the platform's separator.
Entries Scanned(const std::string& folder) {
  Entries catalogue;
  ScanTemplates(folder, [&](std::string entry) {
    std::replace(entry.begin(), entry.end(), kPathDelim, '/');
    catalogue.push_back(entry);
  });
  return catalogue;
}

// Works on a copy, because the callers still need their own list in its original order for the
// comparison that follows.
Entries Sorted(Entries entries) {
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The names of `folder` in the order the file system lists them.
Entries ListingOrder(const std::string& folder) {
  Entries names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class ScanTemplatesTest : public TempDirTest {
 protected:
  void MakeFolder(const std::string& relative) {
    // Missing parents are made too, so "s1/deep" also gives s1.
    fs::create_directories(dir / relative);
  }
  void MakeFile(const std::string& relative, std::string_view bytes = "x\r\n") {
    WriteBytes(dir / relative, bytes);
  }
};

// The catalogue example: of b.jobs, a.job, c.JOB, readme.txt, .job and the
// folder d.job holding notes.txt, the scan lists b.jobs, a.job, .job and
// notes.txt (by its path below the folder, at the place of d.job).
TEST_F(ScanTemplatesTest, ListsFilesWhosePathHoldsDotJobInListingOrder) {
  for (const char* name : {"b.jobs", "a.job", "c.JOB", "readme.txt", ".job"})
    MakeFile(name);
  MakeFolder("d.job");
  MakeFile("d.job/notes.txt");

  // c.JOB and readme.txt are left out on purpose: a listed name that this map lacks is one the
  // scan must not report. The match is case-sensitive.
  const std::map<std::string, std::string> listed_as = {
      {"b.jobs", "b.jobs"},
      {"a.job", "a.job"},
      {".job", ".job"},
      {"d.job", "d.job/notes.txt"}};
  Entries expected;
  for (const std::string& name : ListingOrder(dir.path())) {
    auto found = listed_as.find(name);
    if (found != listed_as.end()) expected.push_back(found->second);
  }
  // Guards the expectation itself: if the listing came back empty, an empty scan would otherwise
  // pass.
  ASSERT_EQ(Sorted(expected),
            Sorted({".job", "a.job", "b.jobs", "d.job/notes.txt"}));
  EXPECT_EQ(Scanned(dir.path()), expected);
}

TEST_F(ScanTemplatesTest, SubFolderFindsStandWhereTheSubFolderCame) {
  MakeFolder("s1/deep");
  MakeFolder("s2");
  MakeFolder("s3");
  for (const char* name :
       {"a.job", "b.job", "s1/x.job", "s1/y.job", "s1/deep/w.job",
        "s1/deep/skip.txt", "s2/z.job", "s2/a.job"}) {
    MakeFile(name);
  }
  // The expected catalogue, built by a walk of its own over the listing
  // order of every folder.
  std::function<void(const std::string&, Entries&)> walk =
      [&](const std::string& relative, Entries& out) {
        // `relative` is empty or ends in "/", so names can be appended directly. A sub-folder is
        // walked at the moment its name comes up, which puts its files between its neighbours
        // instead of at the end.
        for (const std::string& name : ListingOrder(dir / relative)) {
          if (fs::is_directory(dir / (relative + name))) {
            walk(relative + name + "/", out);
          } else if (name.find(".job") != std::string::npos) {
            out.push_back(relative + name);
          }
        }
      };
  Entries expected;
  walk("", expected);
  ASSERT_EQ(Sorted(expected),
            Sorted({"a.job", "b.job", "s1/x.job", "s1/y.job", "s1/deep/w.job",
                    "s2/z.job", "s2/a.job"}));
  EXPECT_EQ(Scanned(dir.path()), expected);
}

TEST_F(ScanTemplatesTest, EveryEntryLoadsTheFileItStandsFor) {
  MakeFolder("old");
  MakeFile("x.job", "top %openfile1%\r\n");
  MakeFile("old/x.job", "old %openfile1%\r\n");
  const std::string job_dir = dir.path();
  Entries catalogue;
  ScanTemplates(job_dir,
                [&](const std::string& entry) { catalogue.push_back(entry); });
  ASSERT_EQ(Sorted(catalogue),
            Sorted({"x.job", std::string("old") + kPathDelim + "x.job"}));

  TBRegExp regexp;
  for (const std::string& entry : catalogue) {
    SCOPED_TRACE(entry);
    JobListInputs inputs;
    inputs.template_name = entry;
    inputs.input_paths = {"D:\\a.mpg"};
    inputs.output_dir = "E:\\out";
    MakeJobList(dir / "out.jobs", job_dir, inputs, regexp);
    // Both templates are called x.job, so only their first word tells whether the entry led to the
    // right folder.
    const std::string word = entry == "x.job" ? "top" : "old";
    EXPECT_EQ(ReadBytes(dir / "out.jobs"),
              "// $numjobs 1\r\n" + word + " D:\\a.mpg\r\n\r\n// $done\r\n");
  }
}

TEST_F(ScanTemplatesTest, DotJobInTheFolderPathAdmitsEveryFile) {
  MakeFolder("prog.job/job");
  MakeFile("prog.job/job/readme.txt");
  // The test for ".job" covers the whole path, so the "prog.job" above the scanned folder is
  // enough to admit readme.txt.
  EXPECT_EQ(Scanned(dir / "prog.job/job/"), Entries{"readme.txt"});
}

// A link that leads nowhere opens as no folder, so it stands like a file.
TEST_F(ScanTemplatesTest, LinksToFoldersAreNeitherFollowedNorListed) {
  MakeFolder("sub");
  MakeFile("a.job");
  MakeFile("sub/x.job");
  try {
    // Following "loop" or "sub/up.job" would lead the scan back into folders it is already in.
    // "linked.job" has a matching name but leads to a folder, so it must not appear, while
    // "alias.job" leads to a file and does.
    fs::create_directory_symlink(".", dir / "loop");
    fs::create_directory_symlink("..", dir / "sub/up.job");
    fs::create_directory_symlink("sub", dir / "linked.job");
    fs::create_symlink("a.job", dir / "alias.job");
    fs::create_symlink("nowhere", dir / "sub/gone.job");
  } catch (const fs::filesystem_error& error) {
    GTEST_SKIP() << "no symbolic links here: " << error.what();
  }
  EXPECT_EQ(Sorted(Scanned(dir.path())),
            Sorted({"a.job", "alias.job", "sub/gone.job", "sub/x.job"}));
}

TEST_F(ScanTemplatesTest, MissingOrEmptyFolderGivesNothing) {
  // A missing folder is no error for the scan: the callback is just not called.
  EXPECT_EQ(Scanned(dir / "missing/"), Entries{});
  EXPECT_EQ(Scanned(dir.path()), Entries{});
}

TEST_F(ScanTemplatesTest, UnreadableSubFolderAddsNothingAndTheScanGoesOn) {
#ifdef _WIN32
  GTEST_SKIP() << "folder rights are no POSIX mode bits here";
#else
  MakeFolder("locked");
  MakeFile("locked/x.job");
  MakeFile("a.job");
  // locked/x.job has a matching name, so its absence from the result comes from the folder's
  // rights alone.
  fs::permissions(dir / "locked", fs::perms::none);
  // Root reads every folder: the scan runs as a user whom the mode binds.
  testing::RunAsUnprivilegedUser(
      dir.path(), [&] { EXPECT_EQ(Scanned(dir.path()), Entries{"a.job"}); });
#endif
}

}  // namespace
}  // namespace zantor

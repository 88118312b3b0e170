// zantor-cli list-templates and import-template, run as the real program.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#ifndef _WIN32
#include <sys/stat.h>

#include "tests/support/unprivileged_user.h"
#endif

namespace zantor {
namespace {

namespace fs = std::filesystem;
using testing::Exists;
using testing::Fixture;
using testing::FolderNames;
using testing::ProgramResult;
using testing::ReadBytes;
using testing::RunProgram;
using testing::WriteBytes;

// The printed lines (the program's line breaks taken off).
std::vector<std::string> OutputLines(const std::string& out) {
  std::vector<std::string> lines;
  size_t start = 0;
  // An empty output gives no lines, and a final line break adds no empty line after it: for
  // "a\r\nb\n" the loop yields "a" and "b", then stops because start equals the size. A last line
  // without a break still counts.
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    // At most one '\r' goes, and only from the end, so the same expectations hold whether the
    // program ends its lines with "\r\n" or "\n".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Catalogue entries written with "/" for the platform's separator.
std::vector<std::string> Slashed(std::vector<std::string> entries) {
  // The list is a copy, so the caller keeps the entries as printed. Where the separator is already
  // "/", nothing changes.
  for (std::string& entry : entries) {
    std::replace(entry.begin(), entry.end(), kPathDelim, '/');
  }
  return entries;
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

class TemplatesCliTest : public testing::TempDirTest {
 protected:
  // The folder must exist before import-template runs: given a --jobdir that does not exist, the
  // command is expected to fail, not to make it.
  void SetUp() override { fs::create_directory(job_dir); }

  ProgramResult Run(std::vector<std::string> args) {
    return RunProgram(ZANTOR_CLI, args);
  }

  // The trailing slash lets tests append a file name directly. The initializer needs the inherited
  // dir, which is constructed before this member.
  const std::string job_dir = dir / "job/";
};

TEST_F(TemplatesCliTest, ListTemplatesPrintsTheCatalogueInScanOrder) {
  // The names probe the match: ".job" may stand anywhere in a name, so "b.jobs" and a bare ".job"
  // count, but it is case-sensitive, so "c.JOB" does not.
  for (const char* name : {"b.jobs", "a.job", "c.JOB", "readme.txt", ".job"}) {
    WriteBytes(job_dir + name, "x\r\n");
  }
  // Here only the folder's name matches. Its file is expected in the catalogue although
  // "notes.txt" lacks ".job", and the folder itself gets no entry.
  fs::create_directory(job_dir + "d.job");
  WriteBytes(job_dir + "d.job/notes.txt", "x\r\n");

  // The folder may be given without its final separator.
  ProgramResult result = Run({"list-templates", "--jobdir", dir / "job"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> lines = Slashed(OutputLines(result.out));
  // Comparing sorted lists first tells a wrong set of entries apart from a wrong order, which the
  // last check covers.
  EXPECT_EQ(Sorted(lines),
            Sorted({"b.jobs", "a.job", ".job", "d.job/notes.txt"}));

  // Catalogue order is the listing order, the sub-folder's find at its place.
  std::vector<std::string> expected;
  // The order of a directory listing is unspecified, so the expected order is read from the same
  // unchanged folder instead of being written out here.
  for (const auto& entry : fs::directory_iterator(job_dir)) {
    const std::string name = entry.path().filename().string();
    if (name == "d.job")
      expected.push_back("d.job/notes.txt");
    else if (name.find(".job") != std::string::npos)
      expected.push_back(name);
  }
  EXPECT_EQ(lines, expected);
}

TEST_F(TemplatesCliTest, ListTemplatesOfAMissingFolderPrintsNothing) {
  // A missing folder counts as an empty catalogue, with status 0, unlike an import into a missing
  // folder, which ends with status 1.
  ProgramResult result = Run({"list-templates", "--jobdir", dir / "none"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

// Without --jobdir both commands use the folder "job" beside the program.
TEST_F(TemplatesCliTest, DefaultJobFolderLiesBesideTheProgram) {
  // Running a copy from the temporary folder makes job_dir the folder beside the program. The
  // built program would look beside itself instead.
  const std::string program = dir / fs::path(ZANTOR_CLI).filename().string();
  fs::copy_file(ZANTOR_CLI, program);
  WriteBytes(dir / "saved.jobs", ReadBytes(Fixture("saved-one-job.jobs")));

  ProgramResult imported =
      RunProgram(program, {"import-template", dir / "saved.jobs"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // The import appends ".job" to the whole file name and keeps the old extension, so "saved.jobs"
  // becomes "saved.jobs.job".
  EXPECT_EQ(OutputLines(imported.out),
            std::vector<std::string>{"saved.jobs.job"});
  EXPECT_TRUE(Exists(job_dir + "saved.jobs.job"));

  ProgramResult listed = RunProgram(program, {"list-templates"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(OutputLines(listed.out),
            std::vector<std::string>{"saved.jobs.job"});
}

// An imported template and a template of a sub-folder both work as
// make-jobs' --template, by the entry that list-templates printed.
TEST_F(TemplatesCliTest, PrintedEntriesWorkAsTemplatesForMakeJobs) {
  ProgramResult imported = Run({"import-template", "--jobdir", job_dir,
                                Fixture("peer-empty-list.jobs")});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(OutputLines(imported.out),
            std::vector<std::string>{"peer-empty-list.jobs.job"});
  fs::create_directory(job_dir + "old");
  WriteBytes(job_dir + "old/x.job", "in=%openfile1%\n");

  ProgramResult listed = Run({"list-templates", "--jobdir", job_dir});
  ASSERT_EQ(listed.status, 0) << listed.err;
  const std::vector<std::string> entries = OutputLines(listed.out);
  // Only the comparison uses slashes; the loop below passes each entry to -t exactly as printed,
  // with the platform's separator.
  ASSERT_EQ(Sorted(Slashed(entries)),
            Sorted({"peer-empty-list.jobs.job", "old/x.job"}));

  for (const std::string& entry : entries) {
    SCOPED_TRACE(entry);
    // Both rounds write the same out.jobs, so the exact comparison also requires the second run to
    // replace the first one's content.
    ProgramResult made =
        Run({"make-jobs", "--jobdir", job_dir, "-t", entry, "-d", "E:\\out",
             "-o", dir / "out.jobs", "D:\\a.avi"});
    ASSERT_EQ(made.status, 0) << made.err;
    // For old/x.job, %openfile1% becomes D:\a.avi and the template's "\n" comes out as "\r\n". The
    // imported template gives an empty line in that place.
    EXPECT_EQ(ReadBytes(dir / "out.jobs"),
              entry == "peer-empty-list.jobs.job"
                  ? "// $numjobs 1\r\n\r\n\r\n// $done\r\n"
                  : "// $numjobs 1\r\nin=D:\\a.avi\r\n\r\n// $done\r\n");
  }
}

TEST_F(TemplatesCliTest, ImportTemplateFailuresNameThePath) {
  WriteBytes(dir / "short.jobs", "1\r\n2\r\n3\r\n4\r\n5\r\n");
  WriteBytes(dir / "good.jobs", ReadBytes(Fixture("saved-one-job.jobs")));
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string named;  // a text the message must hold
  };
  // Status 1 stands for work that failed, 2 for arguments that were refused. With the job folder
  // missing, the message must name the destination file, not the source.
  const Case cases[] = {
      {"missing source",
       {"import-template", "--jobdir", job_dir, dir / "gone.jobs"},
       1,
       dir / "gone.jobs"},
      {"source of five lines",
       {"import-template", "--jobdir", job_dir, dir / "short.jobs"},
       1,
       dir / "short.jobs"},
      {"missing job folder",
       {"import-template", "--jobdir", dir / "nojob", dir / "good.jobs"},
       1,
       dir / "nojob" + kPathDelim + "good.jobs.job"},
      {"no source", {"import-template", "--jobdir", job_dir}, 2, "source"},
      {"two sources",
       {"import-template", dir / "good.jobs", dir / "good.jobs"},
       2,
       dir / "good.jobs"},
      {"unknown option",
       {"list-templates", "--template", "x"},
       2,
       "--template"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramResult result = Run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    // Only the named text is searched for, so the rest of the message may change freely.
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
  }
  // Checked once after all the cases: no failed import may leave a file behind or create the
  // missing folder.
  EXPECT_TRUE(FolderNames(job_dir).empty());
  EXPECT_FALSE(Exists(dir / "nojob"));
}

#ifndef _WIN32  // POSIX only: modes bind only a user who is not root
// Installed where the user may not write: the commands work in the user's
// own folder, which the first of them makes from the program's folder.
TEST_F(TemplatesCliTest, AProgramFolderTheUserMayNotWriteSendsThemToTheirOwn) {
  const std::string program = dir / "opt/zantor/zantor-cli";
  const std::string data = dir / "data/";
  fs::create_directories(dir / "opt/zantor/job");
  fs::copy_file(ZANTOR_CLI, program);
  WriteBytes(dir / "opt/zantor/zantor.ini", "endwav=end.wav\n");
  WriteBytes(dir / "opt/zantor/job/example.job", "x\r\n");
  WriteBytes(dir / "saved.jobs", ReadBytes(Fixture("saved-one-job.jobs")));
  // This keeps the user's own folder inside the temporary tree. The test does not create data/, so
  // the program has to.
  const std::vector<std::string> env = {"XDG_DATA_HOME=" + data};

  testing::RunAsUnprivilegedUser(dir.path(), [&] {
    // Mode 0555 still lets the user run the program and read its files. It applies to opt/zantor
    // alone; the job sub-folder keeps its own mode.
    ASSERT_EQ(chmod((dir / "opt/zantor").c_str(), 0555), 0);
    ProgramResult imported = RunProgram(
        program, {"import-template", dir / "saved.jobs"}, "", "", env);
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_TRUE(Exists(data + "zantor/job/saved.jobs.job"));
    ProgramResult listed = RunProgram(program, {"list-templates"}, "", "", env);
    ASSERT_EQ(listed.status, 0) << listed.err;
    // example.job can only have come from the program's folder, so finding it beside the import
    // shows that the templates were carried over.
    EXPECT_EQ(Sorted(OutputLines(listed.out)),
              Sorted({"example.job", "saved.jobs.job"}));
    EXPECT_EQ(FolderNames(dir / "opt/zantor/job"),
              std::vector<std::string>{"example.job"});

    // A user's folder that cannot be made ends the command with its name.
    ProgramResult refused =
        RunProgram(program, {"list-templates"}, "", "",
                   {"XDG_DATA_HOME=" + std::string(dir / "opt/zantor")});
    // With XDG_DATA_HOME set to the read-only opt/zantor, the folder to make is opt/zantor/zantor,
    // which the system refuses.
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "zantor-cli: Cannot create folder \"" +
                               std::string(dir / "opt/zantor/zantor") +
                               "\". Permission denied\n");
    // Without write permission on a folder an ordinary user cannot delete its entries, so the mode
    // is put back.
    chmod((dir / "opt/zantor").c_str(), 0755);
  });
}
#endif

}  // namespace
}  // namespace zantor

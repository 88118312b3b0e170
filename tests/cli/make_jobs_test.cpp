// zantor-cli make-jobs, run as the real program.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "base/text.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tools/avi_writer.h"

namespace zantor {
namespace {

using testing::Exists;
using testing::Fixture;
using testing::ProgramResult;
using testing::ReadBytes;
using testing::RunProgram;
using testing::WriteBytes;

// A whole name of this system for `name`, a file from the root: the name
// itself on POSIX, a name on the drive F: on Windows, where a name from the
// root alone ("\\m\\b.avi") is made whole on the working folder's drive.
std::string Rooted(std::string name) {
#ifdef _WIN32
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return "F:" + name;
#else
  return name;
#endif
}

// `path` as zantor-cli makes a relative name whole: on Windows with "\\"
// between all its parts, the test folder's own included.
std::string Native(std::string path) {
#ifdef _WIN32
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
#endif
  return path;
}

// `text` in a script's string: each backslash doubled.
std::string InScript(const std::string& text) {
  std::string doubled;
  for (char c : text) {
    doubled += c;
    if (c == '\\') doubled += c;
  }
  return doubled;
}

class MakeJobsCliTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir / "job");
    WriteBytes(dir / "job/t.job", ReadBytes(Fixture("job_list/two_lines.job")));
  }

  ProgramResult Run(std::vector<std::string> args,
                    const std::string& input = {}) {
    args.insert(args.begin(), {"make-jobs", "--jobdir", dir / "job"});
    return RunProgram(ZANTOR_CLI, args, input);
  }
};

TEST_F(MakeJobsCliTest, WritesBothWorkedExamples) {
  ProgramResult numbered =
      Run({"-t", "t.job", "-d", "E:\\out", "-p", "ep", "-o", dir / "n.jobs",
           "D:\\cap\\a.mpg", "D:\\cap\\b.mpg"});
  EXPECT_EQ(numbered.status, 0) << numbered.err;
  EXPECT_EQ(ReadBytes(dir / "n.jobs"),
            ReadBytes(Fixture("job_list/numbered.jobs")));

  ProgramResult named =
      Run({"-t", "t.job", "-d", "E:\\out", "-p", "ep", "-s", "5", "--names",
           "input", "-o", dir / "i.jobs", "--", "D:\\cap\\a.mpg"},
          "D:\\cap\\b.mpg\n");
  // Without --inputs-from standard input is not read: one job only.
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_NE(ReadBytes(dir / "i.jobs"),
            ReadBytes(Fixture("job_list/named.jobs")));

  ProgramResult piped = Run(
      {"-t", "t.job", "-d", "E:\\out", "-p", "ep", "-s", "5", "--names",
       "input", "-o", dir / "i.jobs", "--inputs-from", "-", "D:\\cap\\a.mpg"},
      "D:\\cap\\b.mpg\r\n");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(ReadBytes(dir / "i.jobs"),
            ReadBytes(Fixture("job_list/named.jobs")));
}

TEST_F(MakeJobsCliTest, InputsFromAFileAndArgumentsThatLookLikeOptions) {
  WriteBytes(dir / "list.txt", "-odd name.avi\n\n" + Rooted("/m/b.avi") + "\n");
  ProgramResult result = RunProgram(
      ZANTOR_CLI,
      {"make-jobs", "--jobdir", dir / "job", "-t", "t.job", "-d", "/out", "-o",
       dir / "x.jobs", "--inputs-from", dir / "list.txt", "--", "-first.avi"},
      {}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string list = ReadBytes(dir / "x.jobs");
  EXPECT_EQ(
      list.rfind("// $numjobs 3\r\nin=" + Native(dir / "-first.avi") + " ", 0),
      0u)
      << list;
  EXPECT_NE(
      list.find("in=" + Native(dir / "-odd name.avi") + " out=/out\\2.avi"),
      std::string::npos)
      << list;
}

// What names no file is no input: an empty argument (an unset variable in
// quotes), lines of blanks and tabs, and the byte-order mark some editors
// put in front of a list, from a file or from standard input.
TEST_F(MakeJobsCliTest, BlankInputsAndAByteOrderMarkNameNothing) {
  const std::string list = "\xEF\xBB\xBF" + Rooted("/v/a.mpg") +
                           "\r\n  \r\n\t\r\n \t\n" + Rooted("/v/b.mpg") +
                           "\r\n";
  WriteBytes(dir / "list.txt", list);
  const struct {
    const char* what;
    std::string inputs_from;
    std::string input;
  } cases[] = {
      {"a file", dir / "list.txt", ""},
      {"standard input", "-", list},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramResult result =
        Run({"-t", "t.job", "-d", "/out", "-o", dir / "x.jobs", "--inputs-from",
             c.inputs_from, "--", "", Rooted("/v/c.mpg"), ""},
            c.input);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string jobs = ReadBytes(dir / "x.jobs");
    EXPECT_EQ(jobs.rfind("// $numjobs 3\r\nin=" + Rooted("/v/c.mpg") + " ", 0),
              0u)
        << jobs;
    EXPECT_NE(jobs.find("\nin=" + Rooted("/v/a.mpg") + " "), std::string::npos)
        << jobs;
    EXPECT_NE(jobs.find("\nin=" + Rooted("/v/b.mpg") + " "), std::string::npos)
        << jobs;
  }
}

// A list goes to standard output with -o -, and into a FIFO as it is: the
// FIFO stays a FIFO and its reader gets the list.
TEST_F(MakeJobsCliTest, WritesToStandardOutputAndIntoAFifo) {
  const std::vector<std::string> args = {"-t",    "t.job", "-d", "/out",
                                         "a.mpg", "b.mpg", "-o"};
  std::vector<std::string> to_file = args;
  to_file.push_back(dir / "x.jobs");
  ASSERT_EQ(Run(to_file).status, 0);
  const std::string expected = ReadBytes(dir / "x.jobs");

  std::vector<std::string> to_stdout = args;
  to_stdout.push_back("-");
  const ProgramResult standard = Run(to_stdout);
  EXPECT_EQ(standard.status, 0) << standard.err;
#ifdef _WIN32
  // The Windows runner reads standard output as a text stream: CR LF
  // comes back as LF.
  std::string expected_text;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected.compare(i, 2, "\r\n") != 0) expected_text += expected[i];
  }
  EXPECT_EQ(standard.out, expected_text);
#else
  EXPECT_EQ(standard.out, expected);
  // The same pipe by its name in /proc, which cannot be replaced.
  std::vector<std::string> to_proc = args;
  to_proc.push_back("/proc/self/fd/1");
  const ProgramResult proc = Run(to_proc);
  EXPECT_EQ(proc.status, 0) << proc.err;
  EXPECT_EQ(proc.out, expected);

  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  std::future<std::string> reader = std::async(
      std::launch::async, [this] { return ReadBytes(dir / "fifo"); });
  std::vector<std::string> to_fifo = args;
  to_fifo.push_back(dir / "fifo");
  const ProgramResult fifo = Run(to_fifo);
  EXPECT_EQ(fifo.status, 0) << fifo.err;
  EXPECT_EQ(reader.get(), expected);
  struct stat st {};
  ASSERT_EQ(lstat((dir / "fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
#endif
}

// Outputs 1 and 3 are complete files, output 2 what a killed encoder left:
// only job 2 is written, under its own number.
TEST_F(MakeJobsCliTest, SkipCompleteLeavesOutTheJobsWhoseOutputsAreComplete) {
  std::filesystem::create_directory(dir / "out");
  WriteBytes(dir / "out/ep1.avi", tools::StandInAvi("a"));
  WriteBytes(dir / "out/ep2.avi", tools::StandInAvi("b", false));
  WriteBytes(dir / "out/ep3.avi", tools::StandInAvi("c"));
  const std::vector<std::string> args = {"-t",
                                         "t.job",
                                         "-d",
                                         dir / "out",
                                         "-p",
                                         "ep",
                                         "-o",
                                         dir / "x.jobs",
                                         Rooted("/c/a.mpg"),
                                         Rooted("/c/b.mpg"),
                                         Rooted("/c/c.mpg")};
  std::vector<std::string> skip = args;
  skip.push_back("--skip-complete");
  const ProgramResult result = Run(skip);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "2 of 3 outputs already exist as complete files: their jobs are "
            "left out\n");
  const std::string out = dir / "out";
  // The script's string doubles each backslash, the test folder's own on
  // Windows too.
  const std::string b = Rooted("/c/b.mpg");
  EXPECT_EQ(ReadBytes(dir / "x.jobs"),
            "// $numjobs 2\r\nin=" + b + " out=" + out +
                "\\ep2.avi #2\r\nin2=" + InScript(b) +
                " out2=" + InScript(out) + "\\\\ep2.avi\r\n\r\n// $done\r\n");

  // Without the option every job is written, as ever.
  const ProgramResult all = Run(args);
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.err, "");
  EXPECT_EQ(ReadBytes(dir / "x.jobs").rfind("// $numjobs 3\r\n", 0), 0u);

  // Nothing left to do: the older list at x.jobs (all three jobs) must not
  // stay there for a script to run next; a list of no jobs replaces it.
  WriteBytes(dir / "out/ep2.avi", tools::StandInAvi("b"));
  const ProgramResult none = Run(skip);
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.err,
            "every output already exists as a complete file: nothing to do\n" +
                (dir / "x.jobs") + " now holds a job list of no jobs\n");
  EXPECT_EQ(ReadBytes(dir / "x.jobs"), "// $numjobs 0\r\n// $done\r\n");
}

TEST_F(MakeJobsCliTest, ChecksAndFailuresAndTheirStatuses) {
  // A list saved in UTF-16 holds NUL bytes: the list must not end at the
  // first one as if it held a single name.
  WriteBytes(dir / "utf16.txt", std::string("a\0.\0m\0p\0g\0\n\0b.mpg\n", 18));
  std::filesystem::create_directory(dir / "clips");
  WriteBytes(dir / "clips/a.avi", "");
  WriteBytes(dir / "with-nul.txt", "x.avi\n" + (dir / "clips") +
                                       std::string("\0junk\n", 6) + "y.avi\n");
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {"no template",
       {"-t", "", "-d", "E:\\o", "-o", dir / "x.jobs", "a"},
       2,
       "select template\n"},
      {"blank output folder",
       {"-t", "t.job", "-d", "", "-o", dir / "x.jobs", "a"},
       2,
       "output dir is blank\n"},
      {"no files",
       {"-t", "t.job", "-d", "E:\\o", "-o", dir / "x.jobs"},
       2,
       "no files\n"},
      {"one output name from two folders",
       {"-t", "t.job", "-d", "E:\\o", "--names", "input", "-o", dir / "x.jobs",
        "D:\\1\\a.mpg", "D:\\2\\A.MPG"},
       2,
       "same output twice: E:\\o\\A.MPG\n"},
      {"an output over its own input",
       {"-t", "t.job", "-d", Rooted("/cap"), "--names", "input", "-o",
        dir / "x.jobs", Rooted("/cap/a.mpg")},
       2,
       "output would replace input: " + Rooted("/cap") + "\\a.mpg\n"},
      {"a numbered output over another input",
       {"-t", "t.job", "-d", "E:\\o", "-p", "ep", "-o", dir / "x.jobs", "a.mpg",
        "e:/o/EP2.avi"},
       2,
       "output would replace input: E:\\o\\ep2.avi\n"},
      {"an output beside its input over that input",
       {"-t", "t.job", "-d", "%inputdir%", "--names", "input", "-o",
        dir / "x.jobs", "D:\\cap\\a.mpg"},
       2,
       "output would replace input: D:\\cap\\a.mpg\n"},
      {"unknown naming",
       {"-t", "t.job", "-d", "E:\\o", "--names", "x", "-o", dir / "x.jobs",
        "a"},
       2,
       ""},
      {"missing -o", {"-t", "t.job", "-d", "E:\\o", "a"}, 2, ""},
      {"bad start number",
       {"-t", "t.job", "-d", "E:\\o", "-s", "1x", "-o", dir / "x.jobs", "a"},
       1,
       "'1x' is not a valid integer value"},
      {"missing template",
       {"-t", "gone.job", "-d", "E:\\o", "-o", dir / "x.jobs", "a"},
       1,
       dir / "job" + kPathDelim + "gone.job"},
      {"missing input list",
       {"-t", "t.job", "-d", "E:\\o", "-o", dir / "x.jobs", "--inputs-from",
        dir / "none.txt"},
       1,
       dir / "none.txt"},
      {"an input list saved as UTF-16",
       {"-t", "t.job", "-d", "E:\\o", "-o", dir / "x.jobs", "--inputs-from",
        dir / "utf16.txt"},
       1,
       "\"" + (dir / "utf16.txt") + "\" is saved as UTF-16"},
      {"a NUL byte in a line that names a folder when cut there",
       {"-t", "t.job", "-d", "E:\\o", "-o", dir / "x.jobs", "--inputs-from",
        dir / "with-nul.txt"},
       1,
       "the line \"" + (dir / "clips") + "\\0junk\" of " +
           (dir / "with-nul.txt") + " holds a NUL byte"},
  };
  for (const auto& c : cases) {
    ProgramResult result = Run(c.args);
    EXPECT_EQ(result.status, c.status) << c.what << ": " << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos)
        << c.what << ": " << result.err;
    EXPECT_FALSE(Exists(dir / "x.jobs")) << c.what;
  }
}

// The "in=" lines of a job list made with two_lines.job: the input and the
// output of each job.
std::vector<std::string> InLines(const std::string& list) {
  std::vector<std::string> lines;
  for (size_t at = list.find("\nin="); at != std::string::npos;
       at = list.find("\nin=", at + 1)) {
    lines.push_back(list.substr(at + 1, list.find(" #", at) - at - 1));
  }
  return lines;
}

TEST_F(MakeJobsCliTest, AFolderAmongTheInputsGivesTheVideoFilesUnderIt) {
  namespace fs = std::filesystem;
  const std::string v = dir / "v";
  const std::string sep(1, kPathDelim);
  for (const char* name : {"v/ep10.avi", "v/ep2.avi", "v/notes.txt",
                           "v/sub/x.MKV", "v/.hidden.avi"}) {
    fs::create_directories(fs::path(dir / name).parent_path());
    WriteBytes(dir / name, "x");
  }
  fs::create_directories(dir / "empty");
  WriteBytes(dir / "list.txt", v + "\n");
  ProgramResult result = Run({"-t", "t.job", "-d", "E:\\out", "-o",
                              dir / "x.jobs", "--inputs-from", dir / "list.txt",
                              "--", dir / "a.mpg", dir / "empty"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "no video files in " + (dir / "empty") + "\n");
  EXPECT_EQ(InLines(ReadBytes(dir / "x.jobs")),
            (std::vector<std::string>{
                "in=" + (dir / "a.mpg") + " out=E:\\out\\1.avi",
                "in=" + v + sep + "ep2.avi out=E:\\out\\2.avi",
                "in=" + v + sep + "ep10.avi out=E:\\out\\3.avi",
                "in=" + v + sep + "sub" + sep + "x.MKV out=E:\\out\\4.avi"}));

  // The setting inputtypes of the settings file beside the program chooses
  // the files.
  const std::string program =
      dir / ("app/" + fs::path(ZANTOR_CLI).filename().string());
  fs::create_directories(dir / "app");
  fs::copy_file(ZANTOR_CLI, program);
  WriteBytes(dir / "app/zantor.ini", "inputtypes=TXT\r\n");
  ProgramResult own_types =
      RunProgram(program, {"make-jobs", "--jobdir", dir / "job", "-t", "t.job",
                           "-d", "E:\\out", "-o", dir / "y.jobs", v});
  ASSERT_EQ(own_types.status, 0) << own_types.err;
  EXPECT_EQ(InLines(ReadBytes(dir / "y.jobs")),
            std::vector<std::string>{"in=" + v + sep +
                                     "notes.txt out=E:\\out\\1.avi"});
}

TEST_F(MakeJobsCliTest, InputDirPutsEachOutputInItsInputsFolder) {
  ProgramResult numbered = Run(
      {"-t", "t.job", "-d", "%inputdir%\\enc", "-p", "ep", "-o", dir / "n.jobs",
       "D:\\cap\\a.mpg", "E:\\b\\c.mpg", Rooted("/m/d.avi"), "C:\\e.avi"});
  ASSERT_EQ(numbered.status, 0) << numbered.err;
  EXPECT_EQ(
      InLines(ReadBytes(dir / "n.jobs")),
      (std::vector<std::string>{"in=D:\\cap\\a.mpg out=D:\\cap\\enc\\ep1.avi",
                                "in=E:\\b\\c.mpg out=E:\\b\\enc\\ep2.avi",
                                "in=" + Rooted("/m/d.avi") +
                                    " out=" + Rooted("/m") + "\\enc\\ep3.avi",
                                "in=C:\\e.avi out=C:\\enc\\ep4.avi"}));

  // The same file name in two folders: two outputs, each beside its input.
  ProgramResult named =
      Run({"-t", "t.job", "-d", "%inputdir%\\enc", "--names", "input", "-o",
           dir / "i.jobs", "D:\\1\\a.mpg", "D:\\2\\a.mpg"});
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(
      InLines(ReadBytes(dir / "i.jobs")),
      (std::vector<std::string>{"in=D:\\1\\a.mpg out=D:\\1\\enc\\a.mpg",
                                "in=D:\\2\\a.mpg out=D:\\2\\enc\\a.mpg"}));
}

// A name relative to the working folder, on the command line or in
// --inputs-from, is taken whole from there, as the window's drops are: its
// folder is no longer empty (which put the output at the root of a drive).
TEST_F(MakeJobsCliTest, RelativeInputsAreTakenFromTheWorkingFolder) {
  const std::string work = dir / "work";
  std::filesystem::create_directories(work + "/sub");
  WriteBytes(dir / "inputs.txt",
             "sub/b.avi\n" + Rooted("/m/c.avi") + "\nD:\\cap\\d.avi\n");
#ifdef _WIN32
  // This test program hands its arguments on in the system's code page, not
  // in zantor-cli's UTF-8: a name of ASCII alone reaches it whole.
  const std::string name = "cafe.avi";
#else
  const std::string name = "caf\xC3\xA9.avi";
#endif
  ProgramResult result =
      RunProgram(ZANTOR_CLI,
                 {"make-jobs", "--jobdir", dir / "job", "-t", "t.job", "-d",
                  "%inputdir%", "-p", "ep", "-o", dir / "r.jobs", "--code-page",
                  "none", "--inputs-from", dir / "inputs.txt", "--", name},
                 {}, work);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(
      InLines(ReadBytes(dir / "r.jobs")),
      (std::vector<std::string>{
          "in=" + Native(work + "/" + name) + " out=" + Native(work) +
              "\\ep1.avi",
          "in=" + Native(work + "/sub/b.avi") +
              " out=" + Native(work + "/sub") + "\\ep2.avi",
          "in=" + Rooted("/m/c.avi") + " out=" + Rooted("/m") + "\\ep3.avi",
          "in=D:\\cap\\d.avi out=D:\\cap\\ep4.avi"}));
}

// run makes the same checks before it writes the work file or starts
// anything.
TEST_F(MakeJobsCliTest, RunStopsAtAnOutputNameTwice) {
  ProgramResult result = RunProgram(
      ZANTOR_CLI, {"run", "--jobdir", dir / "job", "-t", "t.job", "-d", "E:\\o",
                   "--names", "input", "D:\\1\\a.mpg", "D:\\2\\a.mpg"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "same output twice: E:\\o\\a.mpg\n");
  EXPECT_EQ(result.out, "");
}

// The output names are checked while the list is made: a failed check
// still leaves an existing list as it was, and still comes before what the
// making itself would report.
TEST_F(MakeJobsCliTest, AFailedNameCheckKeepsTheOldListAndIsReportedFirst) {
  const struct {
    const char* what;
    std::string template_name;
  } cases[] = {
      {"a template that is there", "t.job"},
      {"a template that is not", "gone.job"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir / "x.jobs", "the old list");
    const ProgramResult result =
        Run({"-t", c.template_name, "-d", "E:\\o", "--names", "input", "-o",
             dir / "x.jobs", "D:\\1\\a.mpg", "D:\\2\\a.mpg"});
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(result.err, "same output twice: E:\\o\\a.mpg\n");
    EXPECT_EQ(ReadBytes(dir / "x.jobs"), "the old list");
  }
}

// Values arrive in UTF-8 where a POSIX locale says so; on Windows they are
// the ANSI code page's already.
#ifndef _WIN32
// The values reach the job list in the encoder's code page: converted from
// the locale's UTF-8, they give the very bytes that the same names already
// written in that code page give as they are.
TEST_F(MakeJobsCliTest, CodePageConvertsTheValuesOfTheJobList) {
  struct Case {
    const char* what;
    std::string code_page;
    std::vector<std::string> utf8;  // output folder, prefix, inputs
    std::vector<std::string> encoded;
  } cases[] = {
      {"Shift-JIS, a second byte that is a backslash",
       "932",
       {"E:\\\xE5\x87\xBA", "\xE2\x91\xA0",
        "D:\\\xE8\xA1\xA8\\\xE5\x8B\x95.mpg", "/home/me/a b.mpg"},
       {"E:\\\x8f\x6f", "\x87\x40", "D:\\\x95\x5C\\\x93\xae.mpg",
        "/home/me/a b.mpg"}},
      {"Western",
       "1252",
       {"/home/me/out", "", "/home/me/caf\xC3\xA9.mpg"},
       {"/home/me/out", "", "/home/me/caf\xE9.mpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto make = [&](const std::vector<std::string>& values,
                    const std::string& code_page, const std::string& out) {
      std::vector<std::string> args = {
          "-t",          "t.job",   "--names", "input", "-d",
          values[0],     "-p",      values[1], "-o",    out,
          "--code-page", code_page, "--"};
      args.insert(args.end(), values.begin() + 2, values.end());
      return Run(args);
    };
    ProgramResult converted = make(c.utf8, c.code_page, dir / "c.jobs");
    ASSERT_EQ(converted.status, 0) << converted.err;
    ProgramResult as_given = make(c.encoded, "none", dir / "g.jobs");
    ASSERT_EQ(as_given.status, 0) << as_given.err;
    EXPECT_EQ(ReadBytes(dir / "c.jobs"), ReadBytes(dir / "g.jobs"));
    ProgramResult untouched = make(c.utf8, "none", dir / "u.jobs");
    ASSERT_EQ(untouched.status, 0) << untouched.err;
    EXPECT_NE(ReadBytes(dir / "u.jobs").find(c.utf8[2]), std::string::npos);
  }
}

TEST_F(MakeJobsCliTest, NameOutsideTheCodePageIsRefusedAndNothingIsWritten) {
  WriteBytes(dir / "out.jobs", "old list");
  const std::string name = "/home/me/\xE5\x8B\x95\xE7\x94\xBB.mpg";
  ProgramResult result = Run({"-t", "t.job", "-d", "/out", "-o",
                              dir / "out.jobs", "--code-page", "1252", name});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "zantor-cli: \"" + name +
                            "\" cannot be written in the encoder's code page "
                            "1252\n");
  EXPECT_EQ(ReadBytes(dir / "out.jobs"), "old list");

  ProgramResult bad = Run({"-t", "t.job", "-d", "/out", "-o", dir / "b.jobs",
                           "--code-page", "latin1", name});
  EXPECT_EQ(bad.status, 2) << bad.err;
  EXPECT_FALSE(Exists(dir / "b.jobs"));
}

// The script text comes from --script-text, else from the settings beside
// the program: scripttext=, else the encoder they name. A successor's
// file calls take the name in UTF-8, the old Open form the code page.
TEST_F(MakeJobsCliTest, ScriptTextChoosesTheFormOfTheFileCalls) {
  const std::string program_dir = dir / "program/";
  std::filesystem::create_directories(program_dir);
  std::filesystem::copy_file(ZANTOR_CLI, program_dir + "zantor-cli");
  WriteBytes(dir / "job/s.job",
             "VirtualDub.Open(\"%openfile2%\",0,0);\r\n"
             "VirtualDub.SaveAVI(\"%savefile2%\");\r\n");
  const std::string cafe = "/v/caf\xC3\xA9.mpg";
  const std::string open_ansi = "VirtualDub.Open(\"/v/caf\xE9.mpg\",0,0);";
  const std::string save_utf8 = "SaveAVI(\"/o\\\\caf\xC3\xA9.mpg\")";
  const std::string save_ansi = "SaveAVI(\"/o\\\\caf\xE9.mpg\")";
  const struct {
    const char* what;
    std::string settings;  // "" for no settings file
    std::vector<std::string> options;
    int status;
    std::string expected;  // in the list, or in the error
  } cases[] = {
      {"no settings file: the encoder itself", "", {}, 0, save_ansi},
      {"a successor named", "encoder=VirtualDub64.exe\r\n", {}, 0, save_utf8},
      {"the encoder named in other letters",
       "encoder=virtualdubmod.EXE\r\n",
       {},
       0,
       save_ansi},
      {"scripttext over the encoder",
       "encoder=VirtualDub64.exe\r\nscripttext=ansi\r\n",
       {},
       0,
       save_ansi},
      {"--script-text over the settings",
       "scripttext=ansi\r\n",
       {"--script-text", "utf8"},
       0,
       save_utf8},
      {"a script text that is none",
       "scripttext=unicode\r\n",
       {},
       1,
       "'unicode' is no script text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(program_dir + "zantor.ini");
    std::filesystem::remove(dir / "x.jobs");
    if (!c.settings.empty()) WriteBytes(program_dir + "zantor.ini", c.settings);
    std::vector<std::string> args = {
        "make-jobs",    "--jobdir",    dir / "job", "-t",    "s.job",
        "-d",           "/o",          "--names",   "input", "-o",
        dir / "x.jobs", "--code-page", "1252"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(cafe);
    const ProgramResult result = RunProgram(program_dir + "zantor-cli", args);
    ASSERT_EQ(result.status, c.status) << result.err;
    if (c.status != 0) {
      EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
      EXPECT_FALSE(Exists(dir / "x.jobs"));
      continue;
    }
    const std::string list = ReadBytes(dir / "x.jobs");
    EXPECT_NE(list.find(open_ansi), std::string::npos) << list;
    EXPECT_NE(list.find(c.expected), std::string::npos) << list;
  }
}

// The checks compare the names the successor uses: its UTF-8 names, which
// a name the code page cannot hold does not keep from being checked.
TEST_F(MakeJobsCliTest, ASuccessorsNamesAreCheckedAsItReadsThem) {
  WriteBytes(dir / "job/s.job", "VirtualDub.SaveAVI(\"%savefile2%\");\r\n");
  const std::string douga = "\xE5\x8B\x95\xE7\x94\xBB.mpg";
  ProgramResult twice =
      Run({"-t", "s.job", "-d", "/o", "--names", "input", "-o", dir / "x.jobs",
           "--code-page", "1252", "--script-text", "utf8", "/a/" + douga,
           "/b/" + douga});
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err, "same output twice: /o\\" + douga + "\n");
  ProgramResult written =
      Run({"-t", "s.job", "-d", "/o", "--names", "input", "-o", dir / "x.jobs",
           "--code-page", "1252", "--script-text", "utf8", "/a/" + douga});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_NE(ReadBytes(dir / "x.jobs").find("/o\\\\" + douga),
            std::string::npos);
  ProgramResult unknown = Run({"-t", "s.job", "-d", "/o", "-o", dir / "y.jobs",
                               "--script-text", "utf16", "/a/" + douga});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_FALSE(Exists(dir / "y.jobs"));
}

#endif

TEST_F(MakeJobsCliTest, HelpForTheWholeCommandAndEachSubCommand) {
  ProgramResult all = RunProgram(ZANTOR_CLI, {"--help"});
  EXPECT_EQ(all.status, 0);
  EXPECT_NE(all.out.find("make-jobs"), std::string::npos) << all.out;
  ProgramResult one = RunProgram(ZANTOR_CLI, {"make-jobs", "--help"});
  EXPECT_EQ(one.status, 0);
  EXPECT_NE(one.out.find("--inputs-from"), std::string::npos) << one.out;
  ProgramResult none = RunProgram(ZANTOR_CLI, {});
  EXPECT_EQ(none.status, 2);
}

}  // namespace
}  // namespace zantor

// zantor-cli make-jobs, run as the real program.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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
  WriteBytes(dir / "list.txt", "-odd name.avi\n\n/m/b.avi\n");
  ProgramResult result =
      Run({"-t", "t.job", "-d", "/out", "-o", dir / "x.jobs", "--inputs-from",
           dir / "list.txt", "--", "-first.avi"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string list = ReadBytes(dir / "x.jobs");
  EXPECT_EQ(list.rfind("// $numjobs 3\r\nin=-first.avi ", 0), 0u) << list;
  EXPECT_NE(list.find("in=-odd name.avi out=/out\\2.avi"), std::string::npos)
      << list;
}

// Outputs 1 and 3 are complete files, output 2 what a killed encoder left:
// only job 2 is written, under its own number.
TEST_F(MakeJobsCliTest, SkipCompleteLeavesOutTheJobsWhoseOutputsAreComplete) {
  std::filesystem::create_directory(dir / "out");
  WriteBytes(dir / "out/ep1.avi", tools::StandInAvi("a"));
  WriteBytes(dir / "out/ep2.avi", tools::StandInAvi("b", false));
  WriteBytes(dir / "out/ep3.avi", tools::StandInAvi("c"));
  const std::vector<std::string> args = {
      "-t", "t.job",        "-d",    dir / "out", "-p",   "ep",
      "-o", dir / "x.jobs", "a.mpg", "b.mpg",     "c.mpg"};
  std::vector<std::string> skip = args;
  skip.push_back("--skip-complete");
  const ProgramResult result = Run(skip);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "2 of 3 outputs already exist as complete files: their jobs are "
            "left out\n");
  const std::string out = dir / "out";
  EXPECT_EQ(ReadBytes(dir / "x.jobs"), "// $numjobs 2\r\nin=b.mpg out=" + out +
                                           "\\ep2.avi #2\r\nin2=b.mpg "
                                           "out2=" +
                                           out +
                                           "\\\\ep2.avi\r\n\r\n// $done\r\n");

  // Without the option every job is written, as ever.
  const ProgramResult all = Run(args);
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.err, "");
  EXPECT_EQ(ReadBytes(dir / "x.jobs").rfind("// $numjobs 3\r\n", 0), 0u);

  // Nothing left to do: nothing is written.
  WriteBytes(dir / "out/ep2.avi", tools::StandInAvi("b"));
  std::filesystem::remove(dir / "x.jobs");
  const ProgramResult none = Run(skip);
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.err,
            "every output already exists as a complete file: nothing to do\n");
  EXPECT_FALSE(Exists(dir / "x.jobs"));
}

TEST_F(MakeJobsCliTest, ChecksAndFailuresAndTheirStatuses) {
  // A list saved in UTF-16 holds NUL bytes: the list must not end at the
  // first one as if it held a single name.
  WriteBytes(dir / "utf16.txt", std::string("a\0.\0m\0p\0g\0\n\0b.mpg\n", 18));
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
       {"-t", "t.job", "-d", "/cap", "--names", "input", "-o", dir / "x.jobs",
        "/cap/a.mpg"},
       2,
       "output would replace input: /cap\\a.mpg\n"},
      {"a numbered output over another input",
       {"-t", "t.job", "-d", "E:\\o", "-p", "ep", "-o", dir / "x.jobs", "a.mpg",
        "e:/o/EP2.avi"},
       2,
       "output would replace input: E:\\o\\ep2.avi\n"},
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
      {"a NUL byte in the input list",
       {"-t", "t.job", "-d", "E:\\o", "-o", dir / "x.jobs", "--inputs-from",
        dir / "utf16.txt"},
       1,
       "The input file name \"a\\0.\\0m\\0p\\0g\\0\" holds a line break or "
       "a NUL byte"},
  };
  for (const auto& c : cases) {
    ProgramResult result = Run(c.args);
    EXPECT_EQ(result.status, c.status) << c.what << ": " << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos)
        << c.what << ": " << result.err;
    EXPECT_FALSE(Exists(dir / "x.jobs")) << c.what;
  }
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

// The encoder's command line for both hosts, on every platform: the bytes
// it is built of, and that it splits back, the way the system (or the
// POSIX launcher) splits it, into the program and the work file.

#include "core/encoder_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/command_line.h"

namespace zantor {
namespace {

constexpr EncoderHost kHosts[] = {EncoderHost::kWindows, EncoderHost::kWine};

const char* HostName(EncoderHost host) {
  return host == EncoderHost::kWindows ? "Windows" : "Wine";
}

TEST(EncoderHostTest, OnlyAWindowsBuildRunsTheEncoderItself) {
#ifdef _WIN32
  EXPECT_EQ(kBuildHost, EncoderHost::kWindows);
#else
  EXPECT_EQ(kBuildHost, EncoderHost::kWine);
#endif
}

TEST(EncoderPathTest, IsThePathTheEncoderReadsAfterSlashS) {
  struct Case {
    EncoderHost host;
    const char* path;
    const char* encoder_path;
  };
  const Case cases[] = {
      {EncoderHost::kWindows, R"(C:\tools\temp.jobs)", R"(C:\tools\temp.jobs)"},
      {EncoderHost::kWindows, "C:\\\x95\x5c\\temp.jobs",
       "C:\\\x95\x5c\\temp.jobs"},
      // Wine's drive Z: is the root of the POSIX system.
      {EncoderHost::kWine, "/home/u/zantor/temp.jobs",
       R"(Z:\home\u\zantor\temp.jobs)"},
      {EncoderHost::kWine, "/opt/my tools/temp.jobs",
       R"(Z:\opt\my tools\temp.jobs)"},
      {EncoderHost::kWine, "/temp.jobs", R"(Z:\temp.jobs)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncoderPath(c.path, c.host), c.encoder_path)
        << HostName(c.host) << ": " << c.path;
  }
}

TEST(EncoderCommandLineTest, JoinsFolderProgramWorkFileAndSwitches) {
  struct Case {
    EncoderHost host;
    const char* vdmdir;
    const char* work_file;
    const char* command_line;
  };
  const Case cases[] = {
      {EncoderHost::kWindows, R"(C:\vdm)", R"(C:\tools\temp.jobs)",
       R"(C:\vdm\VirtualDubMod.exe /sC:\tools\temp.jobs /c /x /r)"},
      // A missing setting, and one with a final backslash, are used as
      // they stand.
      {EncoderHost::kWindows, "", R"(C:\tools\temp.jobs)",
       R"(\VirtualDubMod.exe /sC:\tools\temp.jobs /c /x /r)"},
      {EncoderHost::kWindows, R"(C:\vdm\)", R"(C:\tools\temp.jobs)",
       R"(C:\vdm\\VirtualDubMod.exe /sC:\tools\temp.jobs /c /x /r)"},
      // A blank would end the program's path or the work file's early:
      // those paths are quoted, and only those.
      {EncoderHost::kWindows, R"(C:\Program Files\vdm)",
       R"(C:\tools\temp.jobs)",
       R"("C:\Program Files\vdm\VirtualDubMod.exe" /sC:\tools\temp.jobs /c /x /r)"},
      {EncoderHost::kWindows, R"(C:\vdm)", R"(C:\my tools\temp.jobs)",
       R"(C:\vdm\VirtualDubMod.exe /s"C:\my tools\temp.jobs" /c /x /r)"},
      {EncoderHost::kWindows, R"(C:\Program Files\vdm)", R"(D:\a b\temp.jobs)",
       R"("C:\Program Files\vdm\VirtualDubMod.exe" /s"D:\a b\temp.jobs" /c /x /r)"},
      {EncoderHost::kWindows, "C:\\tab\tdir", R"(C:\t\temp.jobs)",
       "\"C:\\tab\tdir\\VirtualDubMod.exe\" /sC:\\t\\temp.jobs /c /x /r"},
      // Double-byte names go in as bytes: 0x5C after a lead byte is the
      // second half of a character, and nothing needs quoting.
      {EncoderHost::kWindows, "D:\\\x95\x5c", "C:\\\x95\x5c\\temp.jobs",
       "D:\\\x95\x5c\\VirtualDubMod.exe /sC:\\\x95\x5c\\temp.jobs /c /x /r"},
      // Under Wine: a POSIX folder, the work file through drive Z:.
      {EncoderHost::kWine, "/opt/vdm", "/home/u/zantor/temp.jobs",
       R"(/opt/vdm\VirtualDubMod.exe /sZ:\home\u\zantor\temp.jobs /c /x /r)"},
      {EncoderHost::kWine, "/opt/my vdm", "/home/u/my zantor/temp.jobs",
       R"("/opt/my vdm\VirtualDubMod.exe" /s"Z:\home\u\my zantor\temp.jobs" /c /x /r)"},
      // A double quote in a POSIX folder's name would open a quoted part
      // that swallows the switches: it is escaped.
      {EncoderHost::kWine, "/opt/vdm", R"(/home/u/a"b/temp.jobs)",
       R"(/opt/vdm\VirtualDubMod.exe /sZ:\home\u\a\"b\temp.jobs /c /x /r)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncoderCommandLine(c.vdmdir, c.work_file, c.host), c.command_line)
        << HostName(c.host) << ": " << c.vdmdir << " | " << c.work_file;
  }
}

// Every line built splits back into the program's path and the /s argument
// it was built from, followed by the three switches.
TEST(EncoderCommandLineTest, SplitsBackIntoProgramAndWorkFile) {
  struct Case {
    const char* what;
    std::string vdmdir;
    std::string work_file;
  };
  const Case cases[] = {
      {"plain", R"(C:\vdm)", R"(C:\tools\temp.jobs)"},
      {"blank in the folder", R"(C:\Program Files\vdm)", R"(C:\t\temp.jobs)"},
      {"blank in the work file", R"(C:\vdm)", R"(C:\my tools\temp.jobs)"},
      {"blanks in both", R"(C:\Program Files\vdm)", R"(D:\a b\temp.jobs)"},
      {"tab in the folder", "C:\\tab\tdir", R"(C:\t\temp.jobs)"},
      {"final backslash in the folder", R"(C:\vdm\)", R"(C:\t\temp.jobs)"},
      {"final backslash in a folder with a blank", R"(C:\Program Files\vdm\)",
       R"(C:\t\temp.jobs)"},
      {"empty folder", "", R"(C:\t\temp.jobs)"},
      {"double-byte folder", "D:\\\x95\x5c", "C:\\\x95\x5c\\temp.jobs"},
      {"double-byte names with blanks", "D:\\\x95\x5c x",
       "C:\\my \x95\x5c\\temp.jobs"},
      {"POSIX folders", "/opt/vdm", "/home/u/zantor/temp.jobs"},
      {"POSIX folders with blanks", "/opt/my vdm",
       "/home/u/my zantor/temp.jobs"},
      // Not a work file the program makes, but the line must still hold:
      // a final backslash before the closing quote is doubled.
      {"work file with a blank and a final backslash", R"(C:\vdm)",
       R"(C:\a b\)"},
      {"work file with a blank and two final backslashes", R"(C:\vdm)",
       R"(C:\a b\\)"},
      {"double quote in the work file", "/opt/vdm", R"(/home/u/a"b/temp.jobs)"},
      {"double quote after a backslash, with a blank", "/opt/vdm",
       R"(/home/u/say \"hi"/temp.jobs)"},
  };
  for (const Case& c : cases) {
    for (EncoderHost host : kHosts) {
      SCOPED_TRACE(std::string(c.what) + ", " + HostName(host));
      const std::string line = EncoderCommandLine(c.vdmdir, c.work_file, host);
      EXPECT_EQ(SplitCommandLine(line),
                (std::vector<std::string>{c.vdmdir + "\\VirtualDubMod.exe",
                                          "/s" + EncoderPath(c.work_file, host),
                                          "/c", "/x", "/r"}))
          << line;
    }
  }
}

// Under Wine the POSIX launcher starts the program at the POSIX path of the
// line's head, and the encoder opens the work file through drive Z:, which
// is the POSIX path again.
TEST(EncoderCommandLineTest, UnderWineLeadsBackToThePosixPaths) {
  struct Case {
    std::string vdmdir;
    std::string work_file;
    std::string program;
  };
  const Case cases[] = {
      {"/opt/vdm", "/home/u/zantor/temp.jobs", "/opt/vdm/VirtualDubMod.exe"},
      {"/opt/my vdm", "/home/u/my zantor/temp.jobs",
       "/opt/my vdm/VirtualDubMod.exe"},
      {"/opt/vdm/", "/temp.jobs", "/opt/vdm//VirtualDubMod.exe"},
      {"", "/home/u/temp.jobs", "/VirtualDubMod.exe"},
      // UTF-8, as POSIX names are: no byte of a character is a backslash.
      {"/opt/\xe8\xa1\xa8", "/home/\xe8\xa1\xa8 x/temp.jobs",
       "/opt/\xe8\xa1\xa8/VirtualDubMod.exe"},
      {"/opt/vdm", R"(/home/u/a"b/temp.jobs)", "/opt/vdm/VirtualDubMod.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vdmdir + " | " + c.work_file);
    const std::vector<std::string> args = SplitCommandLine(
        EncoderCommandLine(c.vdmdir, c.work_file, EncoderHost::kWine));
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(PosixProgramPath(args[0]), c.program);
    ASSERT_EQ(args[1].rfind("/s", 0), 0u) << args[1];
    EXPECT_EQ(PosixProgramPath(args[1].substr(2)), c.work_file);
  }
}

// The encoder's successors read the work file only in quotes, and skip
// every switch after a /s whose script failed: /x comes first, and neither
// /c nor /r, which would empty and run the user's own job queue.
// VirtualDubMod, its name in any letter case, keeps its line.
TEST(EncoderCommandLineTest, ASuccessorGetsExitFirstAndTheWorkFileInQuotes) {
  struct Case {
    EncoderHost host;
    const char* vdmdir;
    const char* program;
    const char* work_file;
    const char* command_line;
  };
  const Case cases[] = {
      {EncoderHost::kWindows, R"(C:\vd)", "VirtualDub64.exe",
       R"(C:\tools\temp.jobs)",
       R"(C:\vd\VirtualDub64.exe /x /s"C:\tools\temp.jobs")"},
      {EncoderHost::kWindows, R"(C:\Program Files\vd)", "VirtualDub.exe",
       R"(C:\my tools\temp.jobs)",
       R"("C:\Program Files\vd\VirtualDub.exe" /x /s"C:\my tools\temp.jobs")"},
      {EncoderHost::kWine, "/opt/vd", "VirtualDub64.exe",
       "/home/u/zantor/temp.jobs",
       R"(/opt/vd\VirtualDub64.exe /x /s"Z:\home\u\zantor\temp.jobs")"},
      // A final backslash in quotes is doubled, so the quote still closes.
      {EncoderHost::kWindows, R"(C:\vd)", "VirtualDub64.exe", R"(C:\t\)",
       R"(C:\vd\VirtualDub64.exe /x /s"C:\t\\")"},
  };
  for (const Case& c : cases) {
    const std::string line =
        EncoderCommandLine(c.vdmdir, c.work_file, c.host, c.program);
    EXPECT_EQ(line, c.command_line) << c.program << " | " << c.work_file;
    EXPECT_EQ(SplitCommandLine(line),
              (std::vector<std::string>{
                  std::string(c.vdmdir) + "\\" + c.program, "/x",
                  "/s" + EncoderPath(c.work_file, c.host)}))
        << line;
  }
  for (const char* program : {"VirtualDubMod.exe", "virtualdubmod.EXE"}) {
    EXPECT_EQ(EncoderCommandLine(R"(C:\vdm)", R"(C:\tools\temp.jobs)",
                                 EncoderHost::kWindows, program),
              std::string(R"(C:\vdm\)") + program +
                  R"( /sC:\tools\temp.jobs /c /x /r)");
  }
}

// A list that holds part of a Run: /x and /s, quoted as the encoder reads
// it, and never /c or /r, which several encoders at once would all use on
// the encoder's one queue file.
TEST(PartCommandLineTest, ExitsAndRunsTheListAloneForEveryEncoder) {
  struct Case {
    EncoderHost host;
    const char* program;
    const char* job_file;
    const char* command_line;
  };
  const Case cases[] = {
      {EncoderHost::kWindows, "VirtualDubMod.exe",
       R"(C:\z\temp-jobs\job-07.jobs)",
       R"(C:\vd\VirtualDubMod.exe /x /sC:\z\temp-jobs\job-07.jobs)"},
      {EncoderHost::kWindows, "VirtualDubMod.exe", R"(C:\my z\job-07.jobs)",
       R"(C:\vd\VirtualDubMod.exe /x /s"C:\my z\job-07.jobs")"},
      {EncoderHost::kWine, "VirtualDubMod.exe",
       "/home/u/z/temp-jobs/job-7.jobs",
       R"(C:\vd\VirtualDubMod.exe /x /sZ:\home\u\z\temp-jobs\job-7.jobs)"},
      {EncoderHost::kWine, "VirtualDub64.exe", "/home/u/z/temp-jobs/job-7.jobs",
       R"(C:\vd\VirtualDub64.exe /x /s"Z:\home\u\z\temp-jobs\job-7.jobs")"},
  };
  for (const Case& c : cases) {
    const std::string line =
        PartCommandLine(R"(C:\vd)", c.job_file, c.host, c.program);
    EXPECT_EQ(line, c.command_line);
    EXPECT_EQ(
        SplitCommandLine(line),
        (std::vector<std::string>{std::string(R"(C:\vd\)") + c.program, "/x",
                                  "/s" + EncoderPath(c.job_file, c.host)}))
        << line;
  }
}

}  // namespace
}  // namespace zantor

// The log a Run leaves: its head, one line a job with its times and the
// command line that started it, its end; its name, the newest found again,
// and only the last logs kept.

#include "core/run_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "base/errors.h"
#include "tests/support/temp_dir.h"

namespace zantor {
namespace {

namespace fs = std::filesystem;
using std::chrono::minutes;
using std::chrono::seconds;
using std::chrono::system_clock;
using testing::ReadBytes;
using testing::WriteBytes;

// The moment this machine's clock shows as the given local time.
system_clock::time_point Local(int year, int month, int day, int hour,
                               int minute, int second) {
  // The braces set every field to zero, so the fields not assigned below hold no garbage when
  // mktime reads them.
  std::tm local{};
  // A tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value lets mktime work out whether summer time applies at that date; the zero from
  // the braces would claim standard time and could shift the moment by an hour.
  local.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&local));
}

// The job's input stays empty. An empty reason stands for a job that has none to give.
JobOutcome Outcome(int64_t number, const char* output, OutputState state,
                   std::optional<uint64_t> size, const char* reason = "") {
  JobOutcome outcome;
  outcome.job.number = number;
  outcome.job.output_name = output;
  outcome.state = state;
  outcome.size = size;
  outcome.reason = reason;
  return outcome;
}

// Both members are built after the base class, so `dir` is there to name the folder. The folder
// itself is not created here: a test that needs it first either makes it or leaves that to RunLog.
class RunLogTest : public testing::TempDirTest {
 protected:
  const std::string folder = dir / "logs/";
  const RunLogHead head{"hq.job", "/home/me/out", 2, EncoderPriority::kBelow};
};

TEST_F(RunLogTest, ARunWithMadeFailedAndMissingJobsGivesItsLinesAndTimes) {
  const system_clock::time_point start = Local(2026, 12, 18, 2, 41, 19);
  // Kept outside the block because the file is read only after the log has been destroyed.
  std::string path;
  {
    RunLog log(folder, start, head);
    path = log.path();
    // 02:41:19 plus 12 min 31 s gives the end 02:53:50 expected below.
    log.Job(Outcome(1, "/home/me/out/a.avi", OutputState::kMade, 4096),
            {start, start + minutes(12) + seconds(31),
             "wine /vdm/VirtualDubMod.exe /s\"Z:\\w\\1.jobs\" /c /x /r"});
    // A reason with a line break stays on its line.
    log.Job(Outcome(2, "/home/me/out/b.avi", OutputState::kFailed, 1024,
                    "Cannot open file\r\nb.mpg"),
            {start + seconds(5), start + minutes(20), "wine 2.jobs"});
    // Without a begin time the line says "never begun", and without a size it has "-" in that
    // column.
    log.Job(
        Outcome(3, "/home/me/out/c.avi", OutputState::kMissing, std::nullopt),
        {std::nullopt, start + minutes(20), ""});
    log.End(1, 3, start + minutes(21));
    EXPECT_FALSE(log.failed());
  }
  EXPECT_EQ(path, folder + "2026-12-18 02-41-19.log");
  // Tabs part the fields. The reason is a field of the failed job only, and its CR and LF each
  // become a space, hence the two spaces before "b.mpg". The third job's empty command line still
  // leaves its tab at the end.
  EXPECT_EQ(ReadBytes(path),
            "started\t2026-12-18 02:41:19\n"
            "template\thq.job\n"
            "output folder\t/home/me/out\n"
            "encoders\t2\n"
            "priority\tbelow\n"
            "1\tmade\t/home/me/out/a.avi\t4096\tbegan 2026-12-18 "
            "02:41:19\tended 2026-12-18 02:53:50\twine "
            "/vdm/VirtualDubMod.exe /s\"Z:\\w\\1.jobs\" /c /x /r\n"
            "2\tfailed\t/home/me/out/b.avi\t1024\tCannot open file  "
            "b.mpg\tbegan 2026-12-18 02:41:24\tended 2026-12-18 "
            "03:01:19\twine 2.jobs\n"
            "3\tmissing\t/home/me/out/c.avi\t-\tnever begun\tended "
            "2026-12-18 03:01:19\t\n"
            "1 of 3 outputs made\n"
            "ended\t2026-12-18 03:02:19\n");
}

TEST_F(RunLogTest, KeepsTheLastLogsAndFindsTheNewest) {
  fs::create_directories(folder);
  // 100 logs of earlier Runs, one a minute, and files that are no logs.
  for (int i = 0; i < 100; ++i) {
    // Each log is a temporary that ends at once. The start times run from 10:00 (i = 0) to 11:39
    // (i = 99).
    RunLog(folder, Local(2026, 12, 17, 10 + i / 60, i % 60, 0), head);
  }
  WriteBytes(folder + "notes.txt", "mine");
  WriteBytes(folder + "2026-12-17.log", "not a Run's name");
  const system_clock::time_point start = Local(2026, 12, 18, 2, 41, 19);
  // Two Runs within one second, and ten more: "-10" is newer than "-2".
  std::vector<std::string> paths;
  // The first log gets the plain name and the one at index i the suffix i + 1, so index 10 ends in
  // "-11".
  for (int i = 0; i < 11; ++i)
    paths.push_back(RunLog(folder, start, head).path());
  EXPECT_EQ(paths[1], folder + "2026-12-18 02-41-19-2.log");
  EXPECT_EQ(paths[10], folder + "2026-12-18 02-41-19-11.log");
  // Plain string order would pick the wrong file: "-" sorts before ".", which puts the name
  // without a suffix last.
  EXPECT_EQ(LastRunLog(folder), paths[10]);

  const std::vector<std::string> names = testing::FolderNames(folder);
  // 100 logs and the two other files: the 11 oldest went, the newest stay.
  EXPECT_EQ(names.size(), 102u);
  EXPECT_THAT(names, ::testing::Contains("notes.txt"));
  EXPECT_THAT(names, ::testing::Contains("2026-12-17.log"));
  // The 11 removed logs are those of 10:00 to 10:10, so this name and the next one checked lie on
  // either side of the cut.
  EXPECT_THAT(names,
              ::testing::Not(::testing::Contains("2026-12-17 10-10-00.log")));
  EXPECT_THAT(names, ::testing::Contains("2026-12-17 10-11-00.log"));
  EXPECT_THAT(names, ::testing::Contains("2026-12-18 02-41-19.log"));
}

TEST_F(RunLogTest, NoLogFolderIsAnErrorNamingIt) {
  // The folder does not exist yet, which gives an empty path and no exception.
  EXPECT_EQ(LastRunLog(folder), "");
  // A plain file stands where a parent folder is needed, so the log folder cannot be made.
  WriteBytes(dir / "file", "x");
  try {
    RunLog(dir / "file/logs/", system_clock::now(), head);
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr(dir / "file"));
  }
}

TEST(RunLogTextTest, SaysHowLongAJobRan) {
  struct Case {
    system_clock::duration duration;
    const char* text;
  };
  // Parts of a second are dropped, not rounded. Leading units that are zero are left out, but zero
  // minutes after hours are written.
  const Case cases[] = {
      {seconds(0), "0 s"},
      {std::chrono::milliseconds(45999), "45 s"},
      {minutes(12) + seconds(31), "12 min 31 s"},
      {std::chrono::hours(2) + seconds(5), "2 h 0 min 5 s"},
      // A clock set back while the job ran.
      {-seconds(3), "0 s"},
  };
  for (const Case& c : cases) EXPECT_EQ(DurationText(c.duration), c.text);

  // Starting a minute before midnight makes the job end on the next day, so the text has to carry
  // both dates.
  const system_clock::time_point began = Local(2026, 12, 18, 23, 59, 0);
  EXPECT_EQ(JobTimesText(Outcome(4, "d.avi", OutputState::kMade, 1),
                         {began, began + minutes(12) + seconds(31), "x"}),
            "made in 12 min 31 s (2026-12-18 23:59:00 to 2026-12-19 "
            "00:11:31)");
  EXPECT_EQ(JobTimesText(Outcome(4, "d.avi", OutputState::kMissing, 1),
                         {std::nullopt, began, ""}),
            "missing, never begun");
}

}  // namespace
}  // namespace zantor

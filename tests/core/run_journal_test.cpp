// The times of a Run's jobs as its reports tell them: each start belongs to
// the job the report names, a job that never began (its encoder could not
// start, or the Run stopped before it) has no start, and the log gets each
// job's line as it settles and the end once.

#include "core/run_journal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/packed_strings.h"
#include "core/encoder_command.h"
#include "tests/support/fake_os.h"
#include "tests/support/temp_dir.h"
#include "tools/avi_writer.h"

namespace zantor {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;
using ::testing::HasSubstr;
using testing::ReadBytes;
using ::testing::StartsWith;
using testing::WriteBytes;

// Splits at line feeds and drops whatever follows the last one: "a\nb" gives just "a". A log line
// written without its line break would therefore be lacking in the count.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string::npos;
       from = end + 1) {
    lines.push_back(text.substr(from, end - from));
  }
  return lines;
}

TEST(RunJournalTest, EachStartBelongsToTheNextJobAndTheLogFollows) {
  testing::TempDir dir;
  WriteBytes(dir / "t.job", "in=%openfile1% #%cnt%\r\n");
  std::filesystem::create_directories(dir / "app");
  std::filesystem::create_directories(dir / "out");
  JobListInputs inputs;
  inputs.template_name = "t.job";
  inputs.output_dir = dir / "out";
  const std::vector<std::string_view> names = {"a.mpg", "b.mpg", "c.mpg"};
  inputs.input_paths = PackedStrings(names.begin(), names.end());
  EncoderSettings settings;
  settings.vdmdir = "C:\\vdm";
  settings.title_word = "VirtualDubMod";
  settings.host = EncoderHost::kWindows;
  // Two places for three jobs: jobs 1 and 2 start at once and job 3 waits for a free place.
  settings.encoders = 2;
  testing::FakeLauncher launcher;
  testing::FakeWindowTitles desktop;
  RunSession session(launcher, desktop, settings, WorkFilesIn(dir / "app/"));
  const system_clock::time_point start = system_clock::now() - seconds(5);
  const std::vector<std::string> started =
      session.Start(inputs, dir.path(), EncoderText::AsGiven(), start);
  ASSERT_EQ(started.size(), 2u);
  // Set after the encoders were started but before LogHead reads the settings, so the head must
  // say idle.
  settings.priority = EncoderPriority::kIdle;
  RunJournal journal(session, start, LogHead(inputs, settings), dir / "logs/");
  ASSERT_TRUE(journal.log()) << journal.log_error();

  // Job 2 ends first, made; its place goes to job 3, which then is
  // stopped with job 1.
  WriteBytes(session.record().jobs[1].output_name, tools::StandInAvi("", true));
  // Process numbers follow the order of starts, so this is job 2's encoder. Its output has to be
  // on disk before Poll notices the end, or the job would not count as made.
  launcher.running[testing::FakeLauncher::kFirstProcess + 1] = false;
  // The journal is told the time by its caller, so the test can claim a minute has passed without
  // waiting. Poll runs on the session's own clock.
  const system_clock::time_point first_end = start + seconds(60);
  journal.Take(session.Poll(RunSession::Clock::now()), first_end);
  ASSERT_EQ(launcher.started.size(), 3u);
  session.StopEncoders();
  const system_clock::time_point stopped = start + seconds(90);
  journal.Take(session.Tick({}, RunSession::Clock::now()), stopped);
  ASSERT_FALSE(session.busy());
  journal.End(stopped);
  // The second End must add nothing; the line count below would show a repeated ending.
  journal.End(stopped);

  for (size_t place = 0; place < 3; ++place) {
    ASSERT_TRUE(session.outcome(place)) << place;
  }
  EXPECT_EQ(journal.times(0).began, start);
  EXPECT_EQ(journal.times(0).command_line, started[0]);
  EXPECT_EQ(journal.times(1).began, start);
  EXPECT_EQ(journal.times(1).ended, first_end);
  EXPECT_EQ(journal.times(2).began, first_end);
  EXPECT_EQ(journal.times(2).command_line, launcher.started[2]);
  EXPECT_EQ(journal.times(2).ended, stopped);

  const std::vector<std::string> lines =
      Lines(ReadBytes(journal.log()->path()));
  // Five lines of head, one for each of the three jobs, and two at the end.
  ASSERT_EQ(lines.size(), 5u + 3u + 2u);
  EXPECT_EQ(lines[1], "template\tt.job");
  EXPECT_EQ(lines[3], "encoders\t2");
  EXPECT_EQ(lines[4], "priority\tidle");
  // Lines come in the order in which jobs settle, not in the order of the list: job 2 first, then
  // 1 and 3 when the encoders are stopped.
  EXPECT_THAT(lines[5], StartsWith("2\tmade\t"));
  EXPECT_THAT(lines[5], HasSubstr(launcher.started[1]));
  EXPECT_THAT(lines[6], StartsWith("1\tfailed\t"));
  EXPECT_THAT(lines[7], StartsWith("3\tfailed\t"));
  EXPECT_THAT(lines[7], HasSubstr("\tbegan " + LocalTimeText(first_end) +
                                  "\tended " + LocalTimeText(stopped)));
  EXPECT_EQ(lines[8], "1 of 3 outputs made");
}

TEST(RunJournalTest, AJobWhoseEncoderCouldNotStartHasNoStartOfItsOwn) {
  testing::TempDir dir;
  WriteBytes(dir / "t.job", "in=%openfile1% #%cnt%\r\n");
  std::filesystem::create_directories(dir / "app");
  JobListInputs inputs;
  inputs.template_name = "t.job";
  inputs.output_dir = dir.path();
  const std::vector<std::string_view> names = {"a.mpg", "b.mpg", "c.mpg",
                                               "d.mpg"};
  inputs.input_paths = PackedStrings(names.begin(), names.end());
  EncoderSettings settings;
  settings.vdmdir = "C:\\vdm";
  settings.host = EncoderHost::kWindows;
  settings.encoders = 2;
  testing::FakeLauncher launcher;
  // The second start of the first round fails, and later the fourth.
  launcher.fail_at = 1;
  testing::FakeWindowTitles desktop;
  RunSession session(launcher, desktop, settings, WorkFilesIn(dir / "app/"));
  const system_clock::time_point start = system_clock::now();
  session.Start(inputs, dir.path(), EncoderText::AsGiven(), start);
  // No folder for logs can be made where a file stands.
  WriteBytes(dir / "logs", "");
  RunJournal journal(session, start, LogHead(inputs, settings),
                     dir / "logs/sub/");
  // Without a log the journal goes on keeping times, which the checks at the end rely on.
  EXPECT_EQ(journal.log(), nullptr);
  EXPECT_THAT(journal.log_error(), HasSubstr("logs"));

  // From here a new start fails. Job 1's end frees a place, job 4 is tried in it and fails, so job
  // 4 ends at 7 seconds without ever having begun.
  launcher.start_failure = "gone";
  launcher.running[testing::FakeLauncher::kFirstProcess] = false;
  journal.Take(session.Poll(RunSession::Clock::now()), start + seconds(7));
  launcher.start_failure.reset();
  launcher.FinishAll();
  journal.Take(session.Poll(RunSession::Clock::now()), start + seconds(9));
  journal.End(start + seconds(9));
  ASSERT_FALSE(session.busy());

  EXPECT_EQ(journal.times(0).began, start);
  EXPECT_EQ(journal.times(0).ended, start + seconds(7));
  EXPECT_EQ(journal.times(1).began, std::nullopt);
  EXPECT_EQ(journal.times(1).command_line, "");
  EXPECT_EQ(journal.times(2).began, start);
  // The launcher's second successful start belongs to the third job, because job 2 never ran.
  // Pairing starts with jobs by counting would give this command line to job 2; the journal has to
  // go by the job that the report names.
  EXPECT_EQ(journal.times(2).command_line, launcher.started[1]);
  EXPECT_EQ(journal.times(3).began, std::nullopt);
  EXPECT_EQ(journal.times(3).ended, start + seconds(7));
}

}  // namespace
}  // namespace zantor

// What a Run made: the record of its jobs, which file each output name
// names for the encoder's host, and the rule that tells made outputs from
// missing and incomplete ones.

#include "core/run_result.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/bregexp.h"
#include "base/errors.h"
#include "tests/support/temp_dir.h"
#include "tools/avi_writer.h"

namespace zantor {
namespace {

namespace fs = std::filesystem;
using std::chrono::hours;
using std::chrono::seconds;
using std::chrono::system_clock;
using testing::WriteBytes;

TEST(RecordRunTest, NumbersTheJobsAndNamesTheirOutputsAsTheJobListDoes) {
  JobListInputs inputs;
  inputs.template_name = "t.job";
  inputs.output_dir = R"(E:\out)";
  inputs.prefix = "ep";
  inputs.start_number = "$A";  // hexadecimal 10
  inputs.input_paths = {R"(D:\cap\a.mpg)", R"(D:\cap\b c.mpg)"};
  const system_clock::time_point start = system_clock::now();

  RunRecord numbered = RecordRun(inputs, start);
  EXPECT_EQ(numbered.start, start);
  ASSERT_EQ(numbered.jobs.size(), 2u);
  EXPECT_EQ(numbered.jobs[0].number, 10);
  EXPECT_EQ(numbered.jobs[0].input, R"(D:\cap\a.mpg)");
  EXPECT_EQ(numbered.jobs[0].output_name, R"(E:\out\ep10.avi)");
  EXPECT_EQ(numbered.jobs[1].number, 11);
  EXPECT_EQ(numbered.jobs[1].output_name, R"(E:\out\ep11.avi)");

  inputs.sequence = false;
  RunRecord named = RecordRun(inputs, start);
  ASSERT_EQ(named.jobs.size(), 2u);
  EXPECT_EQ(named.jobs[0].output_name, R"(E:\out\epa.mpg)");
  EXPECT_EQ(named.jobs[1].output_name, R"(E:\out\epb c.mpg)");
}

TEST(RecordRunTest, AnOutputBesideItsInputIsNamedInTheInputsFolder) {
  JobListInputs inputs;
  inputs.output_dir = R"(%inputdir%\enc)";
  inputs.prefix = "ep";
  inputs.input_paths = {R"(D:\cap\a.mpg)", "/v/b.mpg"};
  RunRecord record = RecordRun(inputs, system_clock::now());
  ASSERT_EQ(record.jobs.size(), 2u);
  EXPECT_EQ(record.jobs[0].output_name, R"(D:\cap\enc\ep1.avi)");
  EXPECT_EQ(record.jobs[1].output_name, R"(/v\enc\ep2.avi)");
}

TEST(RecordRunTest, AStartNumberThatIsNoIntegerRaises) {
  JobListInputs inputs;
  inputs.input_paths = {"a.mpg"};
  inputs.start_number = "1x";
  EXPECT_THROW(RecordRun(inputs, system_clock::now()), EConvertError);
}

// A Run that leaves out jobs: the others keep their numbers, in the record,
// the output names and the job list, whose "// $numjobs" is the last
// number written.
TEST(LeaveOutTest, TheJobsThatStayKeepTheirNumbers) {
  testing::TempDir dir;
  WriteBytes(dir / "t.job", "%openfile1% %savefile1% #%cnt%\r\n");
  JobListInputs inputs;
  inputs.template_name = "t.job";
  inputs.output_dir = R"(E:\out)";
  inputs.prefix = "ep";
  inputs.start_number = "$A";
  inputs.input_paths = {"a.mpg", "b.mpg", "c.mpg", "d.mpg"};

  const JobListInputs rest = LeaveOut(inputs, {true, false, true, false});
  EXPECT_EQ(std::vector<std::string>(rest.input_paths.begin(),
                                     rest.input_paths.end()),
            (std::vector<std::string>{"b.mpg", "d.mpg"}));
  EXPECT_EQ(rest.job_numbers, (std::vector<int64_t>{11, 13}));
  const RunRecord record = RecordRun(rest, system_clock::now());
  ASSERT_EQ(record.jobs.size(), 2u);
  EXPECT_EQ(record.jobs[1].number, 13);
  EXPECT_EQ(record.jobs[1].output_name, R"(E:\out\ep13.avi)");

  TBRegExp regexp;
  MakeJobList(dir / "rest.jobs", dir.path(), rest, regexp);
  EXPECT_EQ(testing::ReadBytes(dir / "rest.jobs"),
            "// $numjobs 13\r\nb.mpg E:\\out\\ep11.avi #11\r\n\r\n"
            "d.mpg E:\\out\\ep13.avi #13\r\n\r\n// $done\r\n");
  // Leaving out again counts from the numbers kept.
  const JobListInputs last = LeaveOut(rest, {true, false});
  EXPECT_EQ(last.job_numbers, std::vector<int64_t>{13});
}

TEST(CompleteOutputsTest, TellsEachJobWhetherItsOutputIsComplete) {
  testing::TempDir dir;
  WriteBytes(dir / "ep1.avi", tools::AviFileBytes({}));
  WriteBytes(dir / "ep2.avi", tools::StandInAvi("", false));
  JobListInputs inputs;
  inputs.output_dir = dir.path().substr(0, dir.path().size() - 1);
  inputs.prefix = "ep";
  inputs.input_paths = {"a.mpg", "b.mpg", "c.mpg"};
  EXPECT_EQ(CompleteOutputs(inputs, kBuildHost, dir / "no prefix"),
            (std::vector<bool>{true, false, false}));
}

// The rule, for outputs named by their path (the host Windows), on a file
// laid out in the test's folder before the check.
class CheckOutputsTest : public testing::TempDirTest {
 protected:
  // The outcome of one job whose output is `name` in the test's folder,
  // for a Run that started at `start`.
  JobOutcome Check(const std::string& name, system_clock::time_point start) {
    RunRecord run{start, {RunJob{7, "in.mpg", dir / name}}};
    std::vector<JobOutcome> outcomes =
        CheckOutputs(run, EncoderHost::kWindows, "");
    EXPECT_EQ(outcomes.size(), 1u);
    return outcomes.at(0);
  }

  // Sets the time `file` was last written to `shift` from now.
  void WrittenAt(const std::string& file, system_clock::duration shift) {
    fs::last_write_time(
        dir / file,
        fs::last_write_time(dir / file) +
            std::chrono::duration_cast<fs::file_time_type::duration>(shift));
  }
};

TEST_F(CheckOutputsTest, AnOutputIsMadeWhenThereNotEmptyAndNewerThanTheRun) {
  struct Case {
    const char* what;
    const char* content;  // nullptr: no file
    system_clock::duration written;
    bool made;
    std::optional<uint64_t> size;
  };
  const Case cases[] = {
      {"written during the Run", "frames", hours(0), true, 6},
      {"no file", nullptr, hours(0), false, std::nullopt},
      {"empty", "", hours(0), false, 0},
      {"left over from an hour before the Run", "frames", -hours(1), false, 6},
      // The file system's clock is coarse: a second before the start is
      // still the Run's.
      {"stamped just before the start", "frames", -seconds(1), true, 6},
      {"stamped well before the start", "frames",
       -(kFileTimeSlack + seconds(1)), false, 6},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Not an AVI name: the rule for outputs whose structure is not read.
    const std::string name = "out" + std::to_string(k++) + ".mpg";
    if (c.content) {
      WriteBytes(dir / name, c.content);
      WrittenAt(name, c.written);
    }
    // The Run started now; the files were written now too unless shifted.
    const JobOutcome outcome = Check(name, system_clock::now());
    EXPECT_EQ(outcome.made(), c.made);
    EXPECT_EQ(outcome.state,
              c.made ? OutputState::kMade : OutputState::kMissing);
    EXPECT_EQ(outcome.size, c.size);
    EXPECT_EQ(outcome.job.number, 7);
    EXPECT_EQ(outcome.job.output_name, dir / name);
  }
}

TEST_F(CheckOutputsTest, AnAviOutputIsMadeOnlyWhenItsWriterFinishedIt) {
  const std::string finished = tools::AviFileBytes({});
  struct Case {
    const char* name;
    std::string content;
    system_clock::duration written;
    OutputState state;
  };
  const Case cases[] = {
      {"finished.avi", finished, hours(0), OutputState::kMade},
      {"FINISHED.Avi", finished, hours(0), OutputState::kMade},
      {"killed.avi", tools::StandInAvi("", false), hours(0),
       OutputState::kIncomplete},
      {"cut.avi", finished.substr(0, finished.size() - 10), hours(0),
       OutputState::kIncomplete},
      {"empty.avi", "", hours(0), OutputState::kIncomplete},
      {"text.avi", "frames", hours(0), OutputState::kIncomplete},
      // Another Run's file, finished or not, is this Run's missing output.
      {"old.avi", finished, -hours(1), OutputState::kMissing},
      {"old-killed.avi", tools::StandInAvi("", false), -hours(1),
       OutputState::kMissing},
      // Other outputs are not read.
      {"text.mkv", "frames", hours(0), OutputState::kMade},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir / c.name, c.content);
    WrittenAt(c.name, c.written);
    const JobOutcome outcome = Check(c.name, system_clock::now());
    EXPECT_EQ(outcome.state, c.state);
    EXPECT_EQ(outcome.size, c.content.size());
  }
}

TEST(OutputStateNameTest, NamesEachState) {
  EXPECT_EQ(OutputStateName(OutputState::kMade), "made");
  EXPECT_EQ(OutputStateName(OutputState::kMissing), "missing");
  EXPECT_EQ(OutputStateName(OutputState::kIncomplete), "incomplete");
}

TEST_F(CheckOutputsTest, AnOutputIsCompleteForAResumeWheneverItWasWritten) {
  WriteBytes(dir / "done.avi", tools::AviFileBytes({}));
  WrittenAt("done.avi", -hours(24));
  WriteBytes(dir / "killed.avi", tools::StandInAvi("", false));
  WriteBytes(dir / "done.mpg", "frames");
  EXPECT_TRUE(OutputComplete(dir / "done.avi", EncoderHost::kWindows, ""));
  EXPECT_FALSE(OutputComplete(dir / "killed.avi", EncoderHost::kWindows, ""));
  EXPECT_FALSE(OutputComplete(dir / "none.avi", EncoderHost::kWindows, ""));
  // Whether another file is complete cannot be told: it runs again.
  EXPECT_FALSE(OutputComplete(dir / "done.mpg", EncoderHost::kWindows, ""));
}

TEST_F(CheckOutputsTest, AFolderOfTheOutputsNameIsNoOutput) {
  fs::create_directory(dir / "out.avi");
  WriteBytes(dir / "out.avi/inside", "frames");
  const JobOutcome outcome = Check("out.avi", system_clock::now());
  EXPECT_EQ(outcome.state, OutputState::kMissing);
  EXPECT_EQ(outcome.size, std::nullopt);
}

TEST_F(CheckOutputsTest, ARunThatStartedAfterTheFileWasWrittenFindsItOld) {
  WriteBytes(dir / "out.avi", tools::AviFileBytes({}));
  EXPECT_EQ(Check("out.avi", system_clock::now() + hours(1)).state,
            OutputState::kMissing);
}

TEST_F(CheckOutputsTest, EveryJobIsCheckedInTheRunsOrder) {
  WriteBytes(dir / "1.avi", tools::AviFileBytes({}));
  WriteBytes(dir / "3.avi", "three");
  RunRecord run{system_clock::now() - seconds(1),
                {RunJob{1, "a", dir / "1.avi"}, RunJob{2, "b", dir / "2.avi"},
                 RunJob{3, "c", dir / "3.avi"}}};
  const std::vector<JobOutcome> outcomes =
      CheckOutputs(run, EncoderHost::kWindows, "");
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0].job.input, "a");
  EXPECT_EQ(outcomes[0].state, OutputState::kMade);
  EXPECT_EQ(outcomes[1].job.input, "b");
  EXPECT_EQ(outcomes[1].state, OutputState::kMissing);
  EXPECT_EQ(outcomes[2].job.input, "c");
  EXPECT_EQ(outcomes[2].state, OutputState::kIncomplete);
  EXPECT_EQ(outcomes[2].size, 5u);
}

TEST(OutputFileTest, OnWindowsTheNameIsThePath) {
  EXPECT_EQ(OutputFile(R"(C:\out\ep1.avi)", EncoderHost::kWindows, "/nowhere"),
            R"(C:\out\ep1.avi)");
}

#ifndef _WIN32

// A Wine prefix whose drive table maps C: to its own drive_c (as Wine
// writes it, relative) and D: to a folder elsewhere; no Z: entry, so Z: is
// the root.
class WineOutputFileTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    fs::create_directories(prefix + "dosdevices");
    fs::create_directories(prefix + "drive_c/out");
    fs::create_directories(dir / "media");
    fs::create_directory_symlink("../drive_c", prefix + "dosdevices/c:");
    fs::create_directory_symlink(dir / "media", prefix + "dosdevices/d:");
  }

  const std::string prefix = dir / "wine/";
};

TEST_F(WineOutputFileTest, MapsTheNameAsWineDoes) {
  struct Case {
    std::string output_name;
    std::optional<std::string> file;
  };
  const Case cases[] = {
      {R"(C:\out\ep1.avi)", prefix + "drive_c/out/ep1.avi"},
      {R"(c:/out/ep1.avi)", prefix + "drive_c/out/ep1.avi"},
      {R"(D:\ep1.avi)", dir / "media/ep1.avi"},
      {R"(Z:\srv\out\ep1.avi)", "/srv/out/ep1.avi"},
      // An output folder typed as a POSIX path, joined by "\".
      {R"(/srv/out\ep1.avi)", "/srv/out/ep1.avi"},
      {R"(Q:\out\ep1.avi)", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutputFile(c.output_name, EncoderHost::kWine, prefix), c.file)
        << c.output_name;
  }
}

TEST_F(WineOutputFileTest, AnOutputIsLookedUpWhereWineWroteIt) {
  WriteBytes(prefix + "drive_c/out/ep1.avi", tools::AviFileBytes({}));
  WriteBytes(dir / "media/ep1.avi", "");
  RunRecord run{
      system_clock::now() - seconds(1),
      {RunJob{1, "a", R"(C:\out\ep1.avi)"}, RunJob{2, "b", R"(D:\ep1.avi)"},
       RunJob{3, "c", R"(Q:\ep1.avi)"},
       RunJob{4, "d", dir / "media\\ep1.avi"}}};
  const std::vector<JobOutcome> outcomes =
      CheckOutputs(run, EncoderHost::kWine, prefix);
  ASSERT_EQ(outcomes.size(), 4u);
  EXPECT_EQ(outcomes[0].state, OutputState::kMade);
  EXPECT_EQ(outcomes[0].size, tools::AviFileBytes({}).size());
  // Found, but empty.
  EXPECT_EQ(outcomes[1].state, OutputState::kIncomplete);
  EXPECT_EQ(outcomes[1].size, 0u);
  // A drive the prefix does not map: nowhere to look.
  EXPECT_EQ(outcomes[2].state, OutputState::kMissing);
  EXPECT_EQ(outcomes[2].size, std::nullopt);
  EXPECT_EQ(outcomes[3].state, OutputState::kIncomplete);
  EXPECT_EQ(outcomes[3].size, 0u);
}

#endif  // _WIN32

}  // namespace
}  // namespace zantor

/*
 * Judges a Run by the files it leaves on disk. RecordRun fixes each job's number, input and output
 * name, and CheckOutput later turns such a job into a state from the file's presence, time and
 * content. Output names pass through OutputFile before the disk is touched, so its callers deal
 * with a name that has no path here. CompleteOutputs and LeaveOut fit together: the first gives a
 * mark for each input by place, the second drops the marked inputs and pins the numbers of the
 * rest.
 */
#include "core/run_result.h"

#include "base/file_io.h"
#include "base/file_status.h"
#include "base/text.h"
#include "base/wine_paths.h"
#include "core/avi_check.h"

namespace zantor {

RunRecord RecordRun(const JobListInputs& inputs,
                    std::chrono::system_clock::time_point start) {
  RunRecord record;
  record.start = start;
  record.jobs.reserve(inputs.input_paths.size());
  // The start number is parsed only when no explicit job numbers are given, so a malformed one
  // raises only in that case.
  const int64_t first =
      inputs.job_numbers.empty() ? StrToInt(inputs.start_number) : 0;
  size_t place = 0;
  for (std::string_view input : inputs.input_paths) {
    const int64_t number = JobNumber(inputs, first, place++);
    record.jobs.push_back(
        RunJob{number, std::string(input), OutputName(inputs, input, number)});
  }
  return record;
}

std::optional<std::string> OutputFile(std::string_view output_name,
                                      EncoderHost host,
                                      const std::string& wine_prefix) {
  if (host == EncoderHost::kWindows) return std::string(output_name);
  return WinePosixPath(output_name, wine_prefix);
}

void CreateOutputFolders(const JobListInputs& inputs, const RunRecord& run,
                         EncoderHost host, const std::string& wine_prefix) {
  if (!OutputBesideInput(inputs)) return;
  // Remembers just the last folder; one that comes up again later is simply passed to
  // CreateFolders again. A POSIX path without "/" gives an empty folder, because npos + 1 wraps to
  // 0, and is skipped.
  std::string made;
  for (const RunJob& job : run.jobs) {
    const std::optional<std::string> file =
        OutputFile(job.output_name, host, wine_prefix);
    if (!file) continue;
    // Under Wine the file is a POSIX path, where only "/" separates.
    const std::string folder = host == EncoderHost::kWindows
                                   ? ExtractFilePath(*file)
                                   : file->substr(0, file->rfind('/') + 1);
    // Jobs of one folder follow one another.
    if (folder.empty() || folder == made) continue;
    CreateFolders(folder);
    made = folder;
  }
}

std::string_view OutputStateName(OutputState state) {
  switch (state) {
    case OutputState::kMade:
      return "made";
    case OutputState::kIncomplete:
      return "incomplete";
    case OutputState::kFailed:
      return "failed";
    // Leaves the switch for the return below, which also gives any value outside the enumeration a
    // name.
    case OutputState::kMissing:
      break;
  }
  return "missing";
}

JobOutcome CheckOutput(const RunJob& job,
                       std::chrono::system_clock::time_point start,
                       EncoderHost host, const std::string& wine_prefix) {
  JobOutcome outcome{job, OutputState::kMissing, std::nullopt, {}};
  const std::optional<std::string> file =
      OutputFile(job.output_name, host, wine_prefix);
  const std::optional<FileStatus> status =
      file ? RegularFileStatus(*file) : std::nullopt;
  if (!status) return outcome;
  // Set before the age test, so a file left from an earlier Run is reported as missing but still
  // with its size. With a start of 10:00:05, a file stamped 10:00:03 counts and one stamped
  // 10:00:02 does not.
  outcome.size = status->size;
  // A file older than the Run is another Run's, whatever its state.
  if (status->modified < start - kFileTimeSlack) return outcome;
  // The AVI test comes before the size test, so an empty AVI file is left to CheckAviFile rather
  // than being called missing.
  if (HasAviExtension(job.output_name)) {
    outcome.state = CheckAviFile(*file).complete ? OutputState::kMade
                                                 : OutputState::kIncomplete;
  } else if (status->size > 0) {
    outcome.state = OutputState::kMade;
  }
  return outcome;
}

std::vector<JobOutcome> CheckOutputs(const RunRecord& run, EncoderHost host,
                                     const std::string& wine_prefix) {
  std::vector<JobOutcome> outcomes;
  outcomes.reserve(run.jobs.size());
  for (const RunJob& job : run.jobs) {
    outcomes.push_back(CheckOutput(job, run.start, host, wine_prefix));
  }
  return outcomes;
}

std::vector<bool> CompleteOutputs(const JobListInputs& inputs, EncoderHost host,
                                  const std::string& wine_prefix) {
  // The start time can be left at its default, since only the output names are used here.
  const RunRecord record = RecordRun(inputs, {});
  std::vector<bool> complete;
  complete.reserve(record.jobs.size());
  for (const RunJob& job : record.jobs) {
    complete.push_back(OutputComplete(job.output_name, host, wine_prefix));
  }
  return complete;
}

JobListInputs LeaveOut(const JobListInputs& inputs,
                       const std::vector<bool>& left_out) {
  JobListInputs rest = inputs;
  const int64_t start =
      inputs.job_numbers.empty() ? StrToInt(inputs.start_number) : 0;
  // These views point into the strings of `inputs`, which stays unchanged while `rest` is rebuilt.
  std::vector<std::string_view> paths;
  rest.job_numbers.clear();
  size_t place = 0;
  for (std::string_view input : inputs.input_paths) {
    if (!left_out[place]) {
      paths.push_back(input);
      // Numbers come from `inputs` and the original place, as rest.job_numbers is being refilled.
      // If three inputs carry 5, 6 and 7 and the second is marked, the rest keep 5 and 7; place
      // therefore advances for dropped inputs too.
      rest.job_numbers.push_back(JobNumber(inputs, start, place));
    }
    ++place;
  }
  rest.input_paths = PackedStrings(paths.begin(), paths.end());
  return rest;
}

bool OutputComplete(std::string_view output_name, EncoderHost host,
                    const std::string& wine_prefix) {
  if (!HasAviExtension(output_name)) return false;
  const std::optional<std::string> file =
      OutputFile(output_name, host, wine_prefix);
  // The order matters: an unmapped name must stop before *file is read, and the AVI check runs
  // only on a regular file that exists.
  return file && RegularFileStatus(*file) && CheckAviFile(*file).complete;
}

}  // namespace zantor

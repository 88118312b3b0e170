#pragma once
// What a Run made. The encoder ends with status 0 whatever became of its
// jobs (/x closes it), and the watch sees no more than its windows going;
// only the outputs tell which jobs worked. An output counts as made when
// its file is there and was written after the Run started, and then, for
// an AVI output, when its writer finished it (core/avi_check.h), for any
// other when it holds bytes.
//
// What it does not: read an output's media data, or tell why one is
// missing.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoder_command.h"
#include "core/job_list.h"

namespace zantor {

/// One job of a Run.
struct RunJob {
  int64_t number = 0;
  /// The input as the input list holds it.
  std::string input;
  /// The job's output name (%savefile1%) as the user gave its parts:
  /// before the job list's values are converted to the encoder's code page,
  /// so in the bytes that the file system and the user's screen take.
  std::string output_name;
};

/// What one Run asked of the encoder.
struct RunRecord {
  std::chrono::system_clock::time_point start;
  /// In job-list order: the k-th job is that of the k-th input.
  std::vector<RunJob> jobs;
};

/// The record of a Run of `inputs` that started at `start`: its jobs
/// numbered from the start number (or as job_numbers gives), with the output
/// names that OutputName gives. Raises EConvertError for a start number that is
/// no integer.
RunRecord RecordRun(const JobListInputs& inputs,
                    std::chrono::system_clock::time_point start);

/// How long before the Run's start an output may seem to have been
/// written and still count: file systems stamp times coarsely (FAT in
/// steps of 2 seconds, Linux by its clock tick), so a file written just
/// after the start can bear a time just before it.
inline constexpr std::chrono::seconds kFileTimeSlack{2};

/// The file of this system that the encoder on `host` writes for
/// `output_name`: on Windows the name itself; under Wine the POSIX path
/// that Wine maps it to through the drive table of `wine_prefix`
/// (WinePosixPath). nullopt for a drive that the prefix does not map.
std::optional<std::string> OutputFile(std::string_view output_name,
                                      EncoderHost host,
                                      const std::string& wine_prefix);

/// Creates the folders that the outputs of `run` go into, with their
/// missing parents, where the output folder of `inputs` holds kInputDir
/// (the encoder makes no folder); nothing otherwise. The files are those
/// OutputFile names; an output on a drive that `wine_prefix` does not map
/// is left to the encoder. Raises ECreateFolderError naming the folder.
void CreateOutputFolders(const JobListInputs& inputs, const RunRecord& run,
                         EncoderHost host, const std::string& wine_prefix);
/// What became of a job's output.
enum class OutputState {
  /// The file is there, no older than the Run's start (less
  /// kFileTimeSlack), and complete: for a name ending in ".avi" (any case)
  /// a finished AVI file (CheckAviFile), for any other not empty.
  kMade,
  /// No such file, one older than the Run, or an empty one that is no AVI.
  kMissing,
  /// An AVI file of the Run that its writer did not finish (killed, cut
  /// short, empty).
  kIncomplete,
  /// The encoder stopped at this job: it showed an error box, crashed, or
  /// was stopped; JobOutcome::reason says which.
  kFailed,
};

/// "made", "missing", "incomplete" or "failed".
std::string_view OutputStateName(OutputState state);

/// The outcome of one job.
struct JobOutcome {
  RunJob job;
  OutputState state = OutputState::kMissing;
  /// The output file's size; nullopt when there is no such file.
  std::optional<uint64_t> size;
  /// Why the job failed (kFailed): the encoder's message, or what became of
  /// the encoder; empty for the other states.
  std::string reason;

  bool made() const { return state == OutputState::kMade; }
};

/// The outcome of `job` of a Run that started at `start`, its output looked
/// up for the encoder on `host` (see OutputFile).
JobOutcome CheckOutput(const RunJob& job,
                       std::chrono::system_clock::time_point start,
                       EncoderHost host, const std::string& wine_prefix);

/// The outcome of every job of `run`, in its order (CheckOutput).
std::vector<JobOutcome> CheckOutputs(const RunRecord& run, EncoderHost host,
                                     const std::string& wine_prefix);

/// Whether the output `output_name` is already there as a complete AVI
/// file, whenever it was written: what a Run may leave out. False for a name
/// that does not end in ".avi", whose completeness cannot be read.
bool OutputComplete(std::string_view output_name, EncoderHost host,
                    const std::string& wine_prefix);

/// For each job of `inputs`, in order, whether its output is already there
/// as a complete AVI file (OutputComplete). Raises EConvertError for a
/// start number that is no integer.
std::vector<bool> CompleteOutputs(const JobListInputs& inputs, EncoderHost host,
                                  const std::string& wine_prefix);

/// `inputs` without the jobs marked in `left_out` (one mark per input, in
/// order); the jobs that stay keep their numbers (job_numbers), so
/// numbered output names do not change. Raises EConvertError for a start
/// number that is no integer.
JobListInputs LeaveOut(const JobListInputs& inputs,
                       const std::vector<bool>& left_out);

}  // namespace zantor

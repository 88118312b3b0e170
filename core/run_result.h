#pragma once
// What a Run made. The encoder ends with status 0 whatever became of its
// jobs (/x closes it), and the watch sees no more than its windows going;
// only the outputs tell which jobs worked. An output counts as made when
// its file is there, holds bytes and was written after the Run started.
//
// What it does not: look inside an output, or tell why one is missing.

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
/// numbered from the start number, with the output names that OutputName
/// gives. Raises EConvertError for a start number that is no integer.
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

/// The outcome of one job.
struct JobOutcome {
  RunJob job;
  /// The output file is there, not empty, and no older than the Run's
  /// start (less kFileTimeSlack).
  bool made = false;
  /// The output file's size; nullopt when there is no such file.
  std::optional<uint64_t> size;
};

/// The outcome of every job of `run`, in its order, for the encoder on
/// `host` (see OutputFile).
std::vector<JobOutcome> CheckOutputs(const RunRecord& run, EncoderHost host,
                                     const std::string& wine_prefix);

}  // namespace zantor

#include "core/run_result.h"

#include "base/file_io.h"
#include "base/file_status.h"
#include "base/text.h"
#include "base/wine_paths.h"

namespace zantor {

RunRecord RecordRun(const JobListInputs& inputs,
                    std::chrono::system_clock::time_point start) {
  RunRecord record;
  record.start = start;
  record.jobs.reserve(inputs.input_paths.size());
  int64_t number = StrToInt(inputs.start_number);
  for (std::string_view input : inputs.input_paths) {
    record.jobs.push_back(
        RunJob{number, std::string(input), OutputName(inputs, input, number)});
    ++number;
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

std::vector<JobOutcome> CheckOutputs(const RunRecord& run, EncoderHost host,
                                     const std::string& wine_prefix) {
  std::vector<JobOutcome> outcomes;
  outcomes.reserve(run.jobs.size());
  for (const RunJob& job : run.jobs) {
    JobOutcome outcome{job, false, std::nullopt};
    const std::optional<std::string> file =
        OutputFile(job.output_name, host, wine_prefix);
    const std::optional<FileStatus> status =
        file ? RegularFileStatus(*file) : std::nullopt;
    if (status) {
      outcome.size = status->size;
      outcome.made =
          status->size > 0 && status->modified >= run.start - kFileTimeSlack;
    }
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

}  // namespace zantor

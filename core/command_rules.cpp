#include "core/command_rules.h"

namespace zantor {

std::optional<std::string_view> FailedCheck(const JobListInputs& inputs) {
  if (inputs.template_name.empty()) return kSelectTemplate;
  if (inputs.output_dir.empty()) return kOutputDirIsBlank;
  if (inputs.input_paths.empty()) return kNoFiles;
  return std::nullopt;
}

void WriteJobList(const std::string& destination, const std::string& job_dir,
                  const JobListInputs& inputs, const EncoderText& text,
                  TBRegExp& regexp) {
  MakeJobList(destination, job_dir, text.Apply(inputs), regexp,
              text.code_page());
}

std::string WorkFilePath(std::string_view app_dir) {
  return std::string(app_dir) + std::string(kWorkFileName);
}

std::string StartRun(const JobListInputs& inputs, const Locations& locations,
                     const TStringList& settings, EncoderHost host,
                     TBRegExp& regexp, BatchRun& run) {
  const std::string work_file = WorkFilePath(locations.app_dir);
  WriteJobList(work_file, locations.job_dir, inputs,
               EncoderText::For(host, settings), regexp);
  std::string command_line =
      EncoderCommandLine(settings.Values(kVdmDirKey), work_file, host);
  run.Start(command_line);
  return command_line;
}

std::string CompletionSoundPath(std::string_view app_dir,
                                const TStringList& settings) {
  return std::string(app_dir) + settings.Values(kEndWavKey);
}

}  // namespace zantor

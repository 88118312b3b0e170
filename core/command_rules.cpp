#include "core/command_rules.h"

#include <chrono>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "core/file_name_key.h"

namespace zantor {
namespace {

// The output name of job `index` for a check's text, in the form the user
// gave it: where `text` converted a value, the name in the encoder's code
// page would not read right in the locale's.
std::string NameAsGiven(const JobListInputs& given,
                        const JobListInputs& written, size_t index,
                        int64_t number, const CodePage& written_code_page) {
  const std::string& input = given.input_paths[index];
  if (input == written.input_paths[index] &&
      given.output_dir == written.output_dir && given.prefix == written.prefix)
    return OutputName(written, input, number, written_code_page);
  return OutputName(given, input, number, CodePage::System());
}

// Keys end to end in one buffer: a list of 100,000 inputs costs a few
// allocations instead of one a name. Views are taken once all are added.
class KeyBuffer {
 public:
  explicit KeyBuffer(size_t count) { ends_.reserve(count); }

  void Add(std::string_view key) {
    bytes_ += key;
    ends_.push_back(bytes_.size());
  }
  std::string_view operator[](size_t index) const {
    const size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(bytes_).substr(begin, ends_[index] - begin);
  }

 private:
  std::string bytes_;
  std::vector<size_t> ends_;
};

}  // namespace

std::optional<std::string_view> FailedCheck(const JobListInputs& inputs) {
  if (inputs.template_name.empty()) return kSelectTemplate;
  if (inputs.output_dir.empty()) return kOutputDirIsBlank;
  if (inputs.input_paths.empty()) return kNoFiles;
  return std::nullopt;
}

std::optional<std::string> ConflictCheck(const JobListInputs& inputs,
                                         const EncoderText& text,
                                         EncoderHost host) {
  const JobListInputs written = text.Apply(inputs);
  const CodePage& code_page = text.code_page();
  const int64_t start = inputs.sequence ? StrToInt(inputs.start_number) : 0;
  const size_t count = written.input_paths.size();
  auto number = [start](size_t index) {
    return start + static_cast<int64_t>(index);
  };

  // Key k < count is input k's, key count + k the output of job k.
  KeyBuffer keys(2 * count);
  for (const std::string& input : written.input_paths) {
    keys.Add(FileNameKey(input, code_page, host));
  }
  for (size_t index = 0; index < count; ++index) {
    keys.Add(FileNameKey(OutputName(written, written.input_paths[index],
                                    number(index), code_page),
                         code_page, host));
  }

  std::unordered_set<std::string_view> input_keys;
  input_keys.reserve(count);
  for (size_t index = 0; index < count; ++index) {
    input_keys.insert(keys[index]);
  }
  std::unordered_set<std::string_view> output_keys;
  output_keys.reserve(count);
  std::optional<size_t> replaces_input;
  for (size_t index = 0; index < count; ++index) {
    const std::string_view key = keys[count + index];
    if (!replaces_input && input_keys.contains(key)) replaces_input = index;
    if (!output_keys.insert(key).second) {
      return std::string(kSameOutputTwice) +
             NameAsGiven(inputs, written, index, number(index), code_page);
    }
  }
  if (!replaces_input) return std::nullopt;
  return std::string(kOutputWouldReplaceInput) +
         NameAsGiven(inputs, written, *replaces_input, number(*replaces_input),
                     code_page);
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
  // Taken first: every output of this Run is written after it.
  const auto start = std::chrono::system_clock::now();
  const std::string work_file = WorkFilePath(locations.app_dir);
  WriteJobList(work_file, locations.job_dir, inputs,
               EncoderText::For(host, settings), regexp);
  std::string command_line = EncoderCommandLine(
      settings.Values(kVdmDirKey), work_file, host, EncoderProgram(settings));
  run.Start(command_line, RecordRun(inputs, start), EncoderTitleWord(settings));
  return command_line;
}

std::string EncoderProgram(const TStringList& settings) {
  std::string program = settings.Values(kEncoderKey);
  return program.empty() ? std::string(kDefaultEncoderProgram) : program;
}

std::string EncoderTitleWord(const TStringList& settings) {
  std::string word = settings.Values(kTitleWordKey);
  return word.empty() ? std::string(kEncoderTitleWord) : word;
}

std::string CompletionSoundPath(std::string_view app_dir,
                                const TStringList& settings) {
  return std::string(app_dir) + settings.Values(kEndWavKey);
}

}  // namespace zantor

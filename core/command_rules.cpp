#include "core/command_rules.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/large_block.h"
#include "base/packed_strings.h"
#include "base/wine_paths.h"
#include "core/file_name_key.h"

namespace zantor {
namespace {

// The output name of job `index` for a check's text, in the form the user
// gave it: where `text` converted a value, the name in the encoder's code
// page would not read right in the locale's.
std::string NameAsGiven(const JobListInputs& given,
                        const JobListInputs& written, size_t index,
                        int64_t number, const CodePage& written_code_page) {
  const std::string_view input = given.input_paths[index];
  if (input == written.input_paths[index] &&
      given.output_dir == written.output_dir && given.prefix == written.prefix)
    return OutputName(written, input, number, written_code_page);
  return OutputName(given, input, number, CodePage::System());
}

// A set of keys, kept end to end in one block, in one flat table (open
// addressing, linear probing), a slot holding a key's index plus one: no
// allocation a key, as a node-based set would make.
class KeySet {
 public:
  KeySet(const PackedStrings& keys, size_t count) : keys_(keys) {
    size_t capacity = 16;
    while (capacity < 2 * count) capacity *= 2;
    slots_.reserve(capacity);
    AdviseLargeBlock(slots_.data(), capacity * sizeof(uint32_t));
    slots_.resize(capacity);
  }

  // Adds the key of index `index`; false when an equal key was there.
  bool Insert(size_t index) {
    uint32_t& slot = Find(keys_[index]);
    if (slot != 0) return false;
    slot = static_cast<uint32_t>(index + 1);
    return true;
  }
  bool Contains(std::string_view key) { return Find(key) != 0; }

 private:
  uint32_t& Find(std::string_view key) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = std::hash<std::string_view>()(key) & mask;;
         at = (at + 1) & mask) {
      if (slots_[at] == 0 || keys_[slots_[at] - 1] == key) return slots_[at];
    }
  }

  const PackedStrings& keys_;
  std::vector<uint32_t> slots_;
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
  // The encoder's successors open and save through the UTF-8 strings of
  // their file calls: the names they use are the UTF-8 forms.
  const bool utf8 = text.script_text() == ScriptText::kUtf8;
  JobListInputs converted;
  if (utf8) {
    converted = text.ApplyUtf8(inputs);
  } else if (text.Converts()) {
    converted = text.Apply(inputs);
  }
  const JobListInputs& written = utf8 || text.Converts() ? converted : inputs;
  const CodePage& code_page = utf8 ? CodePage::SingleByte() : text.code_page();
  const int64_t start = inputs.sequence ? StrToInt(inputs.start_number) : 0;
  const size_t count = written.input_paths.size();
  auto number = [start](size_t index) {
    return start + static_cast<int64_t>(index);
  };

  // Key k < count is input k's, key count + k the output of job k. An
  // output name is at most the folder, a separator, the prefix and an
  // input's file name or a number with ".avi".
  size_t input_bytes = 0;
  for (std::string_view input : written.input_paths) {
    input_bytes += input.size();
  }
  const size_t output_bytes =
      written.output_dir.size() + written.prefix.size() + 1 + 24;
  PackedStrings keys;
  keys.Reserve(2 * count, 2 * input_bytes + count * output_bytes);
  auto add_key = [&keys, &code_page, host](std::string_view name) {
    keys.push_back_made([&](std::string& bytes) {
      AppendFileNameKey(bytes, name, code_page, host);
    });
  };
  for (std::string_view input : written.input_paths) add_key(input);
  for (size_t index = 0; index < count; ++index) {
    add_key(OutputName(written, written.input_paths[index], number(index),
                       code_page));
  }

  KeySet input_keys(keys, count);
  for (size_t index = 0; index < count; ++index) input_keys.Insert(index);
  KeySet output_keys(keys, count);
  std::optional<size_t> replaces_input;
  for (size_t index = 0; index < count; ++index) {
    const std::string_view key = keys[count + index];
    if (!replaces_input && input_keys.Contains(key)) replaces_input = index;
    if (!output_keys.Insert(count + index)) {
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
                  TBRegExp& regexp,
                  const std::function<void()>& before_commit) {
  MakeJobList(destination, job_dir, inputs, regexp, text, before_commit);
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
  RunRecord record = RecordRun(inputs, start);
  CreateOutputFolders(inputs, record, host, WinePrefix());
  std::string command_line = EncoderCommandLine(
      settings.Values(kVdmDirKey), work_file, host, EncoderProgram(settings));
  run.Start(command_line, std::move(record), EncoderTitleWord(settings));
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

#include "core/command_rules.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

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

// The names a check compares, by the keys of the encoder's file system
// (FileNameKey): name k < count is input k, name count + k the output of
// job k. Only a hash of each key is kept, not the key, which takes a long
// list's memory several times over: where two hashes meet, both keys are
// made again and compared.
class NameKeys {
 public:
  NameKeys(const JobListInputs& written, int64_t start,
           const CodePage& code_page, EncoderHost host,
           std::unique_ptr<CodePageConverter> to_utf8)
      : written_(written),
        start_(start),
        code_page_(code_page),
        host_(host),
        to_utf8_(std::move(to_utf8)),
        count_(written.input_paths.size()) {
    hashes_.reserve(2 * count_);
    std::string key;
    for (size_t k = 0; k < 2 * count_; ++k) {
      hashes_.push_back(
          static_cast<uint32_t>(std::hash<std::string_view>()(Key(k, key))));
    }
  }

  size_t count() const { return count_; }
  int64_t number(size_t job) const {
    return start_ + static_cast<int64_t>(job);
  }
  uint32_t hash(size_t k) const { return hashes_[k]; }
  // Whether names j and k have one key.
  bool Same(size_t j, size_t k) {
    return hashes_[j] == hashes_[k] && Key(j, key_j_) == Key(k, key_k_);
  }

 private:
  // Makes name k's key in `key`, its memory reused from name to name.
  std::string_view Key(size_t k, std::string& key) {
    key.clear();
    if (k < count_) {
      AppendFileNameKey(key, written_.input_paths[k], code_page_, host_,
                        to_utf8_.get());
    } else {
      const size_t job = k - count_;
      name_.clear();
      AppendOutputName(name_, written_, written_.input_paths[job], number(job),
                       code_page_);
      AppendFileNameKey(key, name_, code_page_, host_, to_utf8_.get());
    }
    return key;
  }

  const JobListInputs& written_;
  const int64_t start_;
  const CodePage& code_page_;
  const EncoderHost host_;
  // From the written names' encoding to UTF-8, where they hold names
  // beyond ASCII in another.
  const std::unique_ptr<CodePageConverter> to_utf8_;
  const size_t count_;
  // 32 bits: a hundred thousand names have one or two pairs of equal
  // hashes, each only costing its two keys made once more.
  std::vector<uint32_t> hashes_;
  std::string name_, key_j_, key_k_;
};

// A set of the names of NameKeys by their keys, in one flat table (open
// addressing, linear probing), a slot holding a name's index plus one: no
// allocation a name, as a node-based set would make.
class KeySet {
 public:
  explicit KeySet(NameKeys& keys) : keys_(keys) {
    size_t capacity = 16;
    while (capacity < 2 * keys.count()) capacity *= 2;
    slots_.resize(capacity);
  }

  // Adds name k; false when a name of an equal key was there.
  bool Insert(size_t k) {
    uint32_t& slot = Find(k);
    if (slot != 0) return false;
    slot = static_cast<uint32_t>(k + 1);
    return true;
  }
  // Whether a name of name k's key is there.
  bool Contains(size_t k) { return Find(k) != 0; }

 private:
  uint32_t& Find(size_t k) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = keys_.hash(k) & mask;; at = (at + 1) & mask) {
      if (slots_[at] == 0 || keys_.Same(slots_[at] - 1, k)) return slots_[at];
    }
  }

  NameKeys& keys_;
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
  // Names of plain ASCII read the same in every form: no copy of them.
  const bool convert = (utf8 || text.Converts()) && !IsAscii(inputs);
  JobListInputs converted;
  if (convert) converted = utf8 ? text.ApplyUtf8(inputs) : text.Apply(inputs);
  const JobListInputs& written = convert ? converted : inputs;
  const CodePage& code_page = utf8 ? CodePage::SingleByte() : text.code_page();
  const int64_t start = inputs.sequence ? StrToInt(inputs.start_number) : 0;
  // Names beyond ASCII are compared as characters, read as UTF-8. Each
  // character of a converted name is one of the code page, and back, so the
  // names as given compare as the ones written do, and are read without a
  // conversion each; not where a short name may stand for a name.
  const bool key_given = convert && !utf8 && !text.GivesShortNames();
  NameKeys keys(
      key_given ? inputs : written, start,
      key_given ? text.given_code_page() : code_page, host,
      IsAscii(inputs) ? nullptr
      : key_given
          ? EncoderText::AsGiven().WrittenToUtf8(ValueForm::kAnsi)
          : text.WrittenToUtf8(utf8 ? ValueForm::kUtf8 : ValueForm::kAnsi));
  const size_t count = keys.count();

  KeySet input_keys(keys);
  for (size_t index = 0; index < count; ++index) input_keys.Insert(index);
  KeySet output_keys(keys);
  std::optional<size_t> replaces_input;
  for (size_t index = 0; index < count; ++index) {
    if (!replaces_input && input_keys.Contains(count + index)) {
      replaces_input = index;
    }
    if (!output_keys.Insert(count + index)) {
      return std::string(kSameOutputTwice) +
             NameAsGiven(inputs, written, index, keys.number(index), code_page);
    }
  }
  if (!replaces_input) return std::nullopt;
  return std::string(kOutputWouldReplaceInput) +
         NameAsGiven(inputs, written, *replaces_input,
                     keys.number(*replaces_input), code_page);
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

std::vector<std::string> StartRun(const JobListInputs& inputs,
                                  const Locations& locations,
                                  const TStringList& settings,
                                  const EncoderSettings& encoder,
                                  RunWatch& watch) {
  // Taken first: every output of this Run is written after it.
  const auto start = std::chrono::system_clock::now();
  std::vector<std::string> started;
  watch.Start(encoder, LeaseWorkFiles(locations.app_dir), inputs,
              locations.job_dir, EncoderText::For(encoder.host, settings),
              start, started);
  return started;
}

std::optional<std::string> BusyOutputCheck(const JobListInputs& inputs,
                                           const RunWatch& watch,
                                           EncoderHost host) {
  const CodePage& code_page = CodePage::System();
  // The names as given, in the system's encoding.
  const std::unique_ptr<CodePageConverter> to_utf8 =
      EncoderText::AsGiven().WrittenToUtf8(ValueForm::kAnsi);
  std::unordered_set<std::string> busy;
  for (const std::unique_ptr<RunSession>& session : watch.sessions()) {
    for (size_t place = 0; place < session->total(); ++place) {
      if (session->outcome(place)) continue;
      busy.insert(FileNameKey(session->record().jobs[place].output_name,
                              code_page, host, to_utf8.get()));
    }
  }
  if (busy.empty()) return std::nullopt;
  for (const RunJob& job : RecordRun(inputs, {}).jobs) {
    if (busy.count(
            FileNameKey(job.output_name, code_page, host, to_utf8.get())) > 0) {
      return std::string(kSameOutputTwice) + job.output_name;
    }
  }
  return std::nullopt;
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

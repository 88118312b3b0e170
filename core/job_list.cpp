#include "core/job_list.h"

#include <algorithm>
#include <cstdint>

#include "base/errors.h"
#include "base/file_io.h"
#include "base/string_list.h"
#include "core/placeholders.h"

namespace zantor {
namespace {

constexpr std::string_view kDoubleBackslashes = "s/\\\\/\\\\\\\\/g";

std::string Printable(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\0')
      out += "\\0";
    else
      out += c;
  }
  return out;
}

void RefuseLineBreaks(std::string_view what, std::string_view value) {
  // A plain scan: find_first_of would call a library search per byte, and
  // every input name passes here.
  if (std::none_of(value.begin(), value.end(),
                   [](char c) { return c == '\r' || c == '\n' || c == '\0'; }))
    return;
  throw EValueError(
      std::string(what) + " \"" + Printable(value) +
      "\" holds a line break or a NUL byte, which cannot stand in a job list");
}

// The form paths take inside the encoder's quoted script strings, one path
// after another: every backslash doubled by the substitution, then every
// double quote escaped. Both work byte by byte, so a path's form is that of
// its head (up to its last backslash) followed by that of the rest, which
// holds no backslash and needs only its quotes escaped. Paths one after
// another mostly share their head: it goes through the substitution once
// and is kept while it repeats.
class ScriptForm {
 public:
  explicit ScriptForm(TBRegExp& regexp) : regexp_(regexp) {}

  /// Sets `form` to the script form of `path`, reusing its memory.
  void Make(std::string_view path, std::string& form) {
    const size_t cut = path.rfind('\\');
    const size_t head_size = cut == std::string_view::npos ? 0 : cut + 1;
    const std::string_view head = path.substr(0, head_size);
    if (head != head_) {
      head_.assign(head);
      head_form_.assign(head);
      regexp_.Subst(kDoubleBackslashes, head_form_);
      EscapeQuotes(head_form_);
    }
    form.assign(head_form_);
    for (char c : path.substr(head_size)) {
      if (c == '"') form += '\\';
      form += c;
    }
  }

 private:
  static void EscapeQuotes(std::string& text) {
    if (text.find('"') == std::string::npos) return;
    std::string escaped;
    escaped.reserve(text.size() + 8);
    for (char c : text) {
      if (c == '"') escaped += '\\';
      escaped += c;
    }
    text.swap(escaped);
  }

  TBRegExp& regexp_;
  std::string head_;
  std::string head_form_;
};

}  // namespace

std::string OutputName(const JobListInputs& inputs, std::string_view input,
                       int64_t number, const CodePage& code_page) {
  std::string name = inputs.output_dir;
  name += '\\';
  name += inputs.prefix;
  name += inputs.sequence ? IntToStr(number) + ".avi"
                          : ExtractFileName(input, code_page);
  return name;
}

void MakeJobList(const std::string& destination, const std::string& job_dir,
                 const JobListInputs& inputs, TBRegExp& regexp,
                 const CodePage& code_page,
                 const std::function<void()>& before_commit) {
  TStringList template_lines;
  template_lines.LoadFromFile(job_dir + inputs.template_name);

  const int64_t start =
      inputs.job_numbers.empty() ? StrToInt(inputs.start_number) : 0;

  RefuseLineBreaks("The output folder", inputs.output_dir);
  RefuseLineBreaks("The prefix", inputs.prefix);
  for (std::string_view input : inputs.input_paths) {
    RefuseLineBreaks("The input file name", input);
  }

  JobTemplate job_template(template_lines.Text(), code_page);

  AtomicFileWriter writer(destination);
  const int64_t count = static_cast<int64_t>(inputs.input_paths.size());
  writer.Write("// $numjobs ");
  writer.Write(
      IntToStr(count > 0 ? JobNumber(inputs, start, count - 1) : start - 1));
  writer.Write("\r\n");

  ScriptForm input_form(regexp);
  ScriptForm output_form(regexp);
  // One job's values, their memory reused from job to job.
  std::string counter_text, output_name, input_script, output_script;
  size_t place = 0;
  for (std::string_view input : inputs.input_paths) {
    const int64_t counter = JobNumber(inputs, start, place++);
    counter_text = IntToStr(counter);
    output_name = OutputName(inputs, input, counter, code_page);
    input_form.Make(input, input_script);
    output_form.Make(output_name, output_script);

    job_template.Fill(
        {input, output_name, input_script, output_script, counter_text},
        [&writer](std::string_view bytes) { writer.Write(bytes); });
    writer.Write("\r\n");
  }
  writer.Write("// $done\r\n");
  if (before_commit) before_commit();
  writer.Commit();
}

}  // namespace zantor

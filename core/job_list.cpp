#include "core/job_list.h"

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
  if (value.find_first_of(std::string_view("\r\n\0", 3)) ==
      std::string_view::npos)
    return;
  throw EValueError(
      std::string(what) + " \"" + Printable(value) +
      "\" holds a line break or a NUL byte, which cannot stand in a job list");
}

// Every value of one job, in the order of kPlaceholders.
struct JobValues {
  std::string input;
  std::string output_name;
  std::string input_doubled;
  std::string output_doubled;
  std::string counter;

  PlaceholderValues Views() const {
    return {input, output_name, input_doubled, output_doubled, counter};
  }
};

// Doubles every backslash, then escapes double quotes: the form a path takes
// inside the encoder's quoted script strings.
std::string ScriptString(const std::string& path, TBRegExp& regexp) {
  std::string text = path;
  regexp.Subst(kDoubleBackslashes, text);
  if (text.find('"') == std::string::npos) return text;
  std::string escaped;
  escaped.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '"') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

void MakeJobList(const std::string& destination, const std::string& job_dir,
                 const JobListInputs& inputs, TBRegExp& regexp,
                 const CodePage& code_page) {
  TStringList template_lines;
  template_lines.LoadFromFile(job_dir + inputs.template_name);

  const int64_t start = StrToInt(inputs.start_number);

  RefuseLineBreaks("The output folder", inputs.output_dir);
  RefuseLineBreaks("The prefix", inputs.prefix);
  for (const std::string& input : inputs.input_paths) {
    RefuseLineBreaks("The input file name", input);
  }

  JobTemplate job_template(template_lines.Text(), code_page);
  const std::string folder_and_prefix =
      inputs.output_dir + "\\" + inputs.prefix;

  AtomicFileWriter writer(destination);
  const int64_t count = static_cast<int64_t>(inputs.input_paths.size());
  writer.Write("// $numjobs ");
  writer.Write(IntToStr(start + count - 1));
  writer.Write("\r\n");

  JobValues values;
  int64_t counter = start;
  for (const std::string& input : inputs.input_paths) {
    values.input = input;
    values.counter = IntToStr(counter);
    values.output_name = folder_and_prefix;
    values.output_name += inputs.sequence ? values.counter + ".avi"
                                          : ExtractFileName(input, code_page);
    values.input_doubled = ScriptString(values.input, regexp);
    values.output_doubled = ScriptString(values.output_name, regexp);

    job_template.Fill(values.Views(),
                      [&](std::string_view bytes) { writer.Write(bytes); });
    writer.Write("\r\n");
    ++counter;
  }
  writer.Write("// $done\r\n");
  writer.Commit();
}

}  // namespace zantor

#include "core/job_list.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "base/code_page_conversion.h"
#include "base/errors.h"
#include "base/file_io.h"
#include "base/string_list.h"
#include "base/text.h"
#include "base/user_text.h"
#include "core/encoder_text.h"
#include "core/placeholders.h"

namespace zantor {
namespace {

constexpr std::string_view kDoubleBackslashes = "s/\\\\/\\\\\\\\/g";

// Bytes that no value may hold: a line break or a NUL would end its line,
// and the encoder reads its list in text mode, where Ctrl-Z ends the file.
constexpr char kCtrlZ = '\x1A';

std::string Printable(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\0')
      out += "\\0";
    else if (c == kCtrlZ)
      out += "^Z";
    else
      out += c;
  }
  return out;
}

void RefuseLineBreaks(std::string_view what, std::string_view value) {
  // Each of the bytes refused is below a blank: most values hold none.
  if (!AnyByteBelow(value, ' ')) return;
  if (std::none_of(value.begin(), value.end(), [](char c) {
        return c == '\r' || c == '\n' || c == '\0' || c == kCtrlZ;
      }))
    return;
  if (value.find(kCtrlZ) != std::string_view::npos) {
    throw EValueError(std::string(what) + " \"" + Printable(value) +
                      "\" holds the byte Ctrl-Z (0x1A), which ends a job "
                      "list for the encoder");
  }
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
    const size_t cut = FindLastOf<'\\'>(path);
    const size_t head_size = cut == std::string_view::npos ? 0 : cut + 1;
    const std::string_view head = path.substr(0, head_size);
    if (head != head_) {
      head_.assign(head);
      head_form_.assign(head);
      regexp_.Subst(kDoubleBackslashes, head_form_);
      EscapeQuotes(head_form_);
    }
    form.assign(head_form_);
    const std::string_view tail = path.substr(head_size);
    if (tail.find('"') == std::string_view::npos) {
      form += tail;
      return;
    }
    for (char c : tail) {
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

std::string InputFolder(std::string_view input, const CodePage& code_page) {
  std::string folder = ExtractFilePath(input, code_page);
  // The final byte is the separator that ExtractFilePath cut at, never the
  // second byte of a double-byte character.
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) {
    folder.pop_back();
  }
  return folder;
}

bool IsAscii(const JobListInputs& inputs) {
  if (!IsAscii(inputs.output_dir) || !IsAscii(inputs.prefix)) return false;
  for (std::string_view path : inputs.input_paths) {
    if (!IsAscii(path)) return false;
  }
  return true;
}

bool OutputBesideInput(const JobListInputs& inputs) {
  return inputs.output_dir.find(kInputDir) != std::string::npos;
}

namespace {

// AppendOutputName with the file name of an output named after its input
// given: `file_name`, in the form `input` takes.
void AppendOutput(std::string& out, const JobListInputs& inputs,
                  std::string_view input, int64_t number,
                  std::string_view file_name, const CodePage& code_page) {
  const size_t folder_at = out.size();
  out += inputs.output_dir;
  if (OutputBesideInput(inputs)) {
    const std::string folder = InputFolder(input, code_page);
    for (size_t at = out.find(kInputDir, folder_at); at != std::string::npos;
         at = out.find(kInputDir, at + folder.size())) {
      out.replace(at, kInputDir.size(), folder);
    }
  }
  out += '\\';
  out += inputs.prefix;
  if (inputs.sequence) {
    out += IntToStr(number);
    out += ".avi";
  } else {
    out += file_name;
  }
}

}  // namespace

void AppendOutputName(std::string& out, const JobListInputs& inputs,
                      std::string_view input, int64_t number,
                      const CodePage& code_page) {
  AppendOutput(out, inputs, input, number, FileNamePart(input, code_page),
               code_page);
}

std::string OutputName(const JobListInputs& inputs, std::string_view input,
                       int64_t number, const CodePage& code_page) {
  std::string name;
  AppendOutputName(name, inputs, input, number, code_page);
  return name;
}

void MakeJobList(const std::string& destination, const std::string& job_dir,
                 const JobListInputs& inputs, TBRegExp& regexp,
                 const EncoderText& text,
                 const std::function<void()>& before_commit,
                 WrittenJobList* written) {
  TStringList template_lines;
  const std::string template_path = job_dir + inputs.template_name;
  template_lines.SetText(
      TextOfUserFile(ReadFileBytes(template_path), template_path));

  const int64_t start =
      inputs.job_numbers.empty() ? StrToInt(inputs.start_number) : 0;

  RefuseLineBreaks("The output folder", inputs.output_dir);
  RefuseLineBreaks("The prefix", inputs.prefix);
  for (std::string_view input : inputs.input_paths) {
    RefuseLineBreaks("The input file name", input);
  }

  const JobTemplate job_template(template_lines.Text(), text.code_page(),
                                 text.script_text() == ScriptText::kUtf8);
  using Names = EncoderText::Names;
  // Which bytes lead a double-byte character in each form: the encoder's
  // code page, but UTF-8 has none.
  const std::array<const CodePage*, kValueForms> code_pages = {
      &text.code_page(), &CodePage::SingleByte(), &text.code_page()};
  const CodePage& given = text.given_code_page();
  // Where no byte leads a double-byte character, a name's file name starts
  // after its last separator, found from the end.
  bool given_double_byte = false;
  for (int b = 0x80; b < 0x100; ++b)
    given_double_byte |= given.IsLeadByte(static_cast<unsigned char>(b));
  const auto file_name_of = [&given, given_double_byte](std::string_view path) {
    if (given_double_byte) return FileNamePart(path, given);
    const size_t last = FindLastOf<'\\', '/', ':'>(path);
    return last == std::string_view::npos ? path : path.substr(last + 1);
  };

  // One form's state: the output folder and the prefix in that form,
  // and one job's values, their memory reused from job to job.
  struct FormState {
    explicit FormState(TBRegExp& regexp)
        : input_form(regexp), output_form(regexp) {}
    bool used = false;
    bool output_used = false;
    // An earlier form whose values this one shares for a job of plain
    // ASCII names, or kValueForms.
    size_t same_as = kValueForms;
    JobListInputs values;
    // The folder of the last input converted and its form: the inputs of
    // a list mostly share their folder, which is converted once a run.
    std::string head, head_form, tail_form;
    bool head_whole = false;
    ScriptForm input_form, output_form;
    std::string input_buffer, name_buffer, output_name, input_script,
        output_script;
  };
  std::array<FormState, kValueForms> state = {
      FormState(regexp), FormState(regexp), FormState(regexp)};
  std::string buffer;
  for (size_t form = 0; form < kValueForms; ++form) {
    FormState& s = state[form];
    const auto value_form = static_cast<ValueForm>(form);
    s.used = job_template.Uses(value_form);
    s.output_used =
        job_template.Uses(value_form, 1) || job_template.Uses(value_form, 3);
    if (!s.output_used) continue;
    s.values.sequence = inputs.sequence;
    s.values.output_dir = text.Form(
        value_form, inputs.output_dir,
        OutputBesideInput(inputs) ? Names::kText : Names::kFile, buffer);
    s.values.prefix =
        text.Form(value_form, inputs.prefix, Names::kText, buffer);
  }
  // A form shares the values of the first earlier form that makes the same
  // of a name it reads as it is: one whose outputs, where this form needs
  // them, start with the same output folder and prefix.
  for (size_t form = 1; form < kValueForms; ++form) {
    FormState& s = state[form];
    for (size_t earlier = 0; s.used && earlier < form; ++earlier) {
      const FormState& e = state[earlier];
      if (e.used &&
          (!s.output_used ||
           (e.output_used && e.values.output_dir == s.values.output_dir &&
            e.values.prefix == s.values.prefix))) {
        s.same_as = earlier;
        break;
      }
    }
  }

  AtomicFileWriter writer(destination);
  const int64_t count = static_cast<int64_t>(inputs.input_paths.size());
  const std::string head =
      "// $numjobs " +
      IntToStr(count > 0 ? JobNumber(inputs, start, count - 1) : start - 1) +
      "\r\n";
  writer.Write(head);
  if (written) {
    written->bytes = head;
    written->job_starts.clear();
    written->job_starts.reserve(inputs.input_paths.size() + 1);
  }

  JobValues values;
  std::string counter_text;
  for (size_t index = 0; index < inputs.input_paths.size(); ++index) {
    const int64_t counter = JobNumber(inputs, start, index);
    counter_text = IntToStr(counter);
    const std::string_view whole = inputs.input_paths[index];
    // A name of plain ASCII reads the same in every form.
    const bool ascii = IsAscii(whole);
    // Whether the ANSI form holds the whole name, as it is or converted.
    bool ansi_whole = ascii;
    for (size_t form = 0; form < kValueForms; ++form) {
      FormState& s = state[form];
      if (!s.used) continue;
      // A comment line shows a name the code page holds as the ANSI calls
      // take it.
      if (s.same_as != kValueForms &&
          (ascii || (form == static_cast<size_t>(ValueForm::kComment) &&
                     s.same_as == static_cast<size_t>(ValueForm::kAnsi) &&
                     ansi_whole))) {
        values[form] = values[s.same_as];
        continue;
      }
      const auto value_form = static_cast<ValueForm>(form);
      std::string_view input;
      bool input_whole = ascii;
      if (ascii) {
        input = whole;
      } else {
        const std::string_view name = file_name_of(whole);
        const std::string_view head =
            whole.substr(0, whole.size() - name.size());
        if (head != s.head) {
          s.head.assign(head);
          s.head_whole = text.TryForm(value_form, head, s.head_form);
        }
        if (s.head_whole && text.TryForm(value_form, name, s.tail_form)) {
          s.input_buffer.assign(s.head_form);
          s.input_buffer += s.tail_form;
          input = s.input_buffer;
          input_whole = true;
        } else {
          // A short name, a comment's "?" or a refusal.
          input = text.Form(value_form, whole, Names::kFile, s.input_buffer);
        }
      }
      if (value_form == ValueForm::kAnsi) ansi_whole = input_whole;
      s.input_form.Make(input, s.input_script);
      if (s.output_used) {
        // An output named after its input takes the input's own file
        // name, never a short one.
        const std::string_view file_name =
            inputs.sequence ? std::string_view()
                            : text.Form(value_form, file_name_of(whole),
                                        Names::kOutputFileName, s.name_buffer);
        s.output_name.clear();
        AppendOutput(s.output_name, s.values, input, counter, file_name,
                     *code_pages[form]);
        s.output_form.Make(s.output_name, s.output_script);
      }
      values[form] = {input, s.output_name, s.input_script, s.output_script,
                      counter_text};
    }
    if (written) {
      written->job_starts.push_back(written->bytes.size());
      job_template.Fill(values, [&writer, written](std::string_view bytes) {
        writer.Write(bytes);
        written->bytes += bytes;
      });
      written->bytes += "\r\n";
    } else {
      job_template.Fill(
          values, [&writer](std::string_view bytes) { writer.Write(bytes); });
    }
    writer.Write("\r\n");
  }
  writer.Write("// $done\r\n");
  if (written) {
    written->job_starts.push_back(written->bytes.size());
    written->bytes += "// $done\r\n";
  }
  if (before_commit) before_commit();
  writer.Commit();
}

std::string OneJobList(const WrittenJobList& list, size_t place,
                       int64_t number) {
  const size_t begin = list.job_starts[place];
  const size_t end = list.job_starts[place + 1];
  std::string job = "// $numjobs " + IntToStr(number) + "\r\n";
  job.append(list.bytes, begin, end - begin);
  job += "// $done\r\n";
  return job;
}

void MakeJobList(const std::string& destination, const std::string& job_dir,
                 const JobListInputs& inputs, TBRegExp& regexp,
                 const CodePage& code_page,
                 const std::function<void()>& before_commit) {
  MakeJobList(destination, job_dir, inputs, regexp,
              EncoderText::AsGiven(code_page), before_commit);
}

}  // namespace zantor

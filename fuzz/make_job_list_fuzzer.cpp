// MakeJobList with any template bytes and any values. The input is lines
// split at LF:
//   options   first byte "1": numbered names; second byte "j": Shift-JIS
//   start number
//   output folder
//   prefix
//   input paths, one a line, up to an empty line
//   everything after that empty line: the template's bytes
// Missing lines are empty. Values may hold placeholders, CR and NUL.
//
// The job list written is compared with one built the plain way (the
// template's text, then ReplaceAll for the five placeholders in order),
// which cross-checks the generator's fast path; and, where no value holds
// its own placeholder, with the replacement as a plain loop that takes the
// leftmost occurrence and searches again from the start, whenever that loop
// ends within the work ReplaceAll allows it. (Some values make the loop run
// for ever, an input "openfile1%%openfile1" in a template "%%openfile1%" for
// one; ReplaceAll then leaves alone an occurrence made only of bytes it
// inserted, and the loop is no measure.)

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bregexp.h"
#include "base/errors.h"
#include "base/string_list.h"
#include "base/text.h"
#include "core/job_list.h"
#include "core/placeholders.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace zantor;

struct Case {
  JobListInputs inputs;
  const CodePage* code_page = &CodePage::SingleByte();
  std::string template_bytes;
};

Case Parse(std::string_view data) {
  Case c;
  auto next_line = [&data]() {
    const size_t end = data.find('\n');
    std::string line(data.substr(0, end));
    data = end == std::string_view::npos ? std::string_view()
                                         : data.substr(end + 1);
    return line;
  };
  const std::string options = next_line();
  c.inputs.sequence = !options.empty() && options[0] == '1';
  if (options.size() > 1 && options[1] == 'j') c.code_page = &CodePage::Cp932();
  c.inputs.start_number = next_line();
  c.inputs.output_dir = next_line();
  c.inputs.prefix = next_line();
  while (!data.empty()) {
    std::string input = next_line();
    if (input.empty()) break;
    c.inputs.input_paths.push_back(input);
  }
  c.template_bytes = std::string(data);
  return c;
}

bool HoldsLineBreakOrNul(const std::string& value) {
  return value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// A path as the encoder's script strings hold it: backslashes doubled,
// double quotes escaped.
std::string ScriptForm(const std::string& path, TBRegExp& regexp) {
  std::string doubled = path;
  regexp.Subst("s/\\\\/\\\\\\\\/g", doubled);
  std::string out;
  for (char c : doubled) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out;
}

// The replacement as a plain loop; false when the bytes it has rewritten,
// summed over its steps, pass the budget that ReplaceAll gives the same loop.
bool PlainReplaceAll(std::string& text, std::string_view placeholder,
                     std::string_view value, const CodePage& code_page) {
  size_t spent = 0;
  while (true) {
    const size_t at = Pos(placeholder, text, code_page);
    if (at == 0) return true;
    spent += text.size();
    if (spent > (size_t{1} << 24)) return false;
    text.replace(at - 1, placeholder.size(), value);
  }
}

using Replacer = bool (*)(std::string&, std::string_view, std::string_view,
                          const CodePage&);

bool TrackedReplaceAll(std::string& text, std::string_view placeholder,
                       std::string_view value, const CodePage& code_page) {
  ReplaceAll(text, placeholder, value, code_page);
  return true;
}

// The job list built job by job with `replace`; nothing when it did not end
// or, with `plain_values` set, a value holds its own placeholder.
std::optional<std::string> Reference(const Case& c, int32_t start,
                                     TBRegExp& regexp, Replacer replace,
                                     bool plain_values) {
  TStringList lines;
  lines.SetText(c.template_bytes);
  const std::string template_text = lines.Text();
  const int64_t count = static_cast<int64_t>(c.inputs.input_paths.size());
  std::string out = "// $numjobs " + IntToStr(start + count - 1) + "\r\n";
  int64_t counter = start;
  for (std::string_view input_view : c.inputs.input_paths) {
    const std::string input(input_view);
    const std::string number = IntToStr(counter);
    const std::string output_name =
        c.inputs.output_dir + "\\" + c.inputs.prefix +
        (c.inputs.sequence ? number + ".avi"
                           : ExtractFileName(input, *c.code_page));
    const std::array<std::string, kPlaceholders.size()> values = {
        input, output_name, ScriptForm(input, regexp),
        ScriptForm(output_name, regexp), number};
    std::string job = template_text;
    for (size_t slot = 0; slot < kPlaceholders.size(); ++slot) {
      if (plain_values &&
          values[slot].find(kPlaceholders[slot]) != std::string::npos)
        return std::nullopt;
      if (!replace(job, kPlaceholders[slot], values[slot], *c.code_page))
        return std::nullopt;
    }
    out += job;
    out += "\r\n";
    ++counter;
  }
  out += "// $done\r\n";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Case c = Parse(fuzz::AsText(data, size));
  const std::string& folder = fuzz::ScratchFolder();
  fuzz::WriteFile(folder + "t.job", c.template_bytes);
  const std::string destination = folder + "out.jobs";
  fuzz::WriteFile(destination, "old");

  std::optional<int32_t> start;
  try {
    start = StrToInt(c.inputs.start_number);
  } catch (const EConvertError&) {
  }
  bool refused_value = HoldsLineBreakOrNul(c.inputs.output_dir) ||
                       HoldsLineBreakOrNul(c.inputs.prefix);
  for (std::string_view input : c.inputs.input_paths) {
    refused_value = refused_value || HoldsLineBreakOrNul(std::string(input));
  }

  JobListInputs inputs = c.inputs;
  inputs.template_name = "t.job";
  static TBRegExp regexp;
  try {
    MakeJobList(destination, folder, inputs, regexp, *c.code_page);
  } catch (const EConvertError&) {
    FUZZ_CHECK(!start, c.inputs.start_number);
    FUZZ_CHECK(fuzz::ReadFile(destination) == "old",
               "a failure must leave the file alone");
    return 0;
  } catch (const EValueError&) {
    FUZZ_CHECK(start && refused_value,
               "only a value with CR, LF or NUL is refused");
    FUZZ_CHECK(fuzz::ReadFile(destination) == "old",
               "a failure must leave the file alone");
    return 0;
  }
  FUZZ_CHECK(start && !refused_value,
             "a bad start number or value must be refused");

  const std::string written = fuzz::ReadFile(destination);
  FUZZ_CHECK(written.rfind("// $numjobs ", 0) == 0, written);
  FUZZ_CHECK(written.size() >= 10 &&
                 written.substr(written.size() - 10) == "// $done\r\n",
             written);

  const std::optional<std::string> tracked =
      Reference(c, *start, regexp, TrackedReplaceAll, false);
  FUZZ_CHECK(tracked == written,
             "differs from ReplaceAll over the template's text");

  if (const std::optional<std::string> plain =
          Reference(c, *start, regexp, PlainReplaceAll, true)) {
    FUZZ_CHECK(*plain == written, "differs from the plain replacement loop");
  }
  return 0;
}

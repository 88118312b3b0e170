// MakeJobList with any template bytes and any values. The input is lines
// split at LF:
//   options   first byte "1": numbered names; second byte "j": Shift-JIS;
//             third byte "u": the successors' UTF-8 file calls
//   start number
//   output folder
//   prefix
//   input paths, one a line, up to an empty line
//   everything after that empty line: the template's bytes
// Missing lines are empty. Values may hold placeholders, CR, NUL and Ctrl-Z.
//
// The job list written is compared with one built the plain way: the
// template's text, then each placeholder in turn replacing its occurrences
// that stand wholly in the template's own bytes, the inserted values never
// searched. With the UTF-8 calls (single-byte code page only) the values
// are taken as UTF-8: the list is
// the same, or refused for a value that is no UTF-8 of the Basic
// Multilingual Plane where the template has a UTF-8 call.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bregexp.h"
#include "base/code_page_conversion.h"
#include "base/errors.h"
#include "base/string_list.h"
#include "base/text.h"
#include "base/user_text.h"
#include "core/encoder_text.h"
#include "core/job_list.h"
#include "core/placeholders.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/placeholder_model.h"

namespace {

using namespace zantor;

// How a text saved as UTF-16 starts: a mark FF FE or FE FF, or a NUL among
// its first two bytes.
bool IsUtf16Text(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, 2);
  return head == "\xFF\xFE" || head == "\xFE\xFF" ||
         head.find('\0') != std::string_view::npos;
}

struct Case {
  JobListInputs inputs;
  const CodePage* code_page = &CodePage::SingleByte();
  bool utf8_calls = false;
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
  // Taken with the single-byte code page only: the model list splits file
  // names by the ANSI code page's double-byte rules, which UTF-8 has not.
  c.utf8_calls = options.size() > 2 && options[2] == 'u' &&
                 c.code_page == &CodePage::SingleByte();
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

bool HoldsRefusedByte(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0\x1A", 4)) !=
         std::string_view::npos;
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

// The job list built job by job with those steps.
std::string ModelList(const Case& c, int32_t start, TBRegExp& regexp) {
  TStringList lines;
  // A byte-order mark before the template is no part of it.
  lines.SetText(TextOfUserFile(c.template_bytes, "t.job"));
  const std::string template_text = lines.Text();
  const int64_t count = static_cast<int64_t>(c.inputs.input_paths.size());
  std::string out = "// $numjobs " + IntToStr(start + count - 1) + "\r\n";
  int64_t counter = start;
  for (std::string_view input_view : c.inputs.input_paths) {
    const std::string input(input_view);
    const std::string number = IntToStr(counter);
    // Every %inputdir% of the folder, as typed, is the input's folder.
    std::string folder = c.inputs.output_dir;
    const std::string input_folder = InputFolder(input, *c.code_page);
    for (size_t at = folder.find(kInputDir); at != std::string::npos;
         at = folder.find(kInputDir, at + input_folder.size())) {
      folder.replace(at, kInputDir.size(), input_folder);
    }
    const std::string output_name =
        folder + "\\" + c.inputs.prefix +
        (c.inputs.sequence ? number + ".avi"
                           : ExtractFileName(input, *c.code_page));
    const std::array<std::string, kPlaceholders.size()> values = {
        input, output_name, ScriptForm(input, regexp),
        ScriptForm(output_name, regexp), number};
    out += testing::FilledByMarkedSteps(
        template_text, {values[0], values[1], values[2], values[3], values[4]},
        *c.code_page);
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
  bool refused_value = HoldsRefusedByte(c.inputs.output_dir) ||
                       HoldsRefusedByte(c.inputs.prefix);
  for (std::string_view input : c.inputs.input_paths) {
    refused_value = refused_value || HoldsRefusedByte(input);
  }

  JobListInputs inputs = c.inputs;
  inputs.template_name = "t.job";
  static TBRegExp regexp;
  // A template saved as UTF-16 is refused (other checks may refuse first),
  // and the destination stays as it was.
  if (IsUtf16Text(c.template_bytes)) {
    try {
      MakeJobList(destination, folder, inputs, regexp,
                  EncoderText::AsGiven(*c.code_page, ScriptText::kAnsi));
    } catch (const Exception&) {
      FUZZ_CHECK(fuzz::ReadFile(destination) == "old",
                 "a failure must leave the file alone");
      return 0;
    }
    FUZZ_CHECK(false, "a template saved as UTF-16 must be refused");
  }
  try {
    MakeJobList(
        destination, folder, inputs, regexp,
        EncoderText::AsGiven(*c.code_page, c.utf8_calls ? ScriptText::kUtf8
                                                        : ScriptText::kAnsi));
  } catch (const EConvertError&) {
    FUZZ_CHECK(!start, c.inputs.start_number);
    FUZZ_CHECK(fuzz::ReadFile(destination) == "old",
               "a failure must leave the file alone");
    return 0;
  } catch (const EValueError&) {
    FUZZ_CHECK(start && refused_value,
               "only a value with CR, LF, NUL or Ctrl-Z is refused");
    FUZZ_CHECK(fuzz::ReadFile(destination) == "old",
               "a failure must leave the file alone");
    return 0;
  } catch (const ECodePageError&) {
    FUZZ_CHECK(start && !refused_value && c.utf8_calls,
               "only a value for a UTF-8 call is refused as text");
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
  FUZZ_CHECK(ModelList(c, *start, regexp) == written,
             "differs from the steps over the template's own bytes");
  return 0;
}

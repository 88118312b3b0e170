#pragma once
// The job-list generator: fills one job template once per input file and
// writes the encoder's job list. The filling itself is in placeholders.h.
//
// The job list is: "// $numjobs " and the last job number, then every job
// (the template's lines with the five placeholders filled, each line ended
// by CR LF) followed by an empty line, then "// $done"; CR LF after every
// line. The destination is replaced atomically: on any failure it is left
// exactly as it was.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bregexp.h"
#include "base/packed_strings.h"
#include "base/text.h"

namespace zantor {

/// In the output folder, stands for the folder of each job's input.
inline constexpr std::string_view kInputDir = "%inputdir%";

/// What the user chose: the six inputs of a job list.
struct JobListInputs {
  /// The template's catalogue entry, a name relative to the job folder.
  std::string template_name;
  /// The input files, in job order.
  PackedStrings input_paths;
  /// The first job number, as typed.
  std::string start_number = "1";
  /// Numbered output names (prefix, job number, ".avi") when true; the
  /// input's file name after the prefix when false.
  bool sequence = true;
  /// The output folder, as typed; "\" and the name follow it. It may hold
  /// kInputDir.
  std::string output_dir;
  std::string prefix;
  /// When not empty: the job number of each input, in input order, in
  /// place of the count from start_number (which is then not read). A Run
  /// that leaves out jobs keeps the others' numbers so.
  std::vector<int64_t> job_numbers;
};

/// The job number of the input at `place` in `inputs.input_paths`: from
/// job_numbers where it is given, else counted from `start` (the start
/// number as read).
inline int64_t JobNumber(const JobListInputs& inputs, int64_t start,
                         size_t place) {
  return inputs.job_numbers.empty() ? start + static_cast<int64_t>(place)
                                    : inputs.job_numbers[place];
}

/// The output name (the value of %savefile1%) of job number `number`, whose
/// input is `input`: the output folder, "\", the prefix, then `number` and
/// ".avi" with numbered names, else the input's file name (ExtractFileName,
/// its double-byte characters told by `code_page`). Every kInputDir in the
/// output folder stands for InputFolder(`input`). Takes the values as they
/// stand; MakeJobList refuses the ones that cannot stand in a list.
std::string OutputName(const JobListInputs& inputs, std::string_view input,
                       int64_t number,
                       const CodePage& code_page = CodePage::System());
/// OutputName(inputs, input, number, code_page) appended to `out`, whose
/// memory a long list reuses from name to name.
void AppendOutputName(std::string& out, const JobListInputs& inputs,
                      std::string_view input, int64_t number,
                      const CodePage& code_page);

/// The folder of `input` without its final separator: ExtractFilePath less
/// a final "\" or "/" (a root's one stays: "/" for "/a.avi", "C:" for
/// "C:\a.avi"); empty for a name without a folder.
std::string InputFolder(std::string_view input,
                        const CodePage& code_page = CodePage::System());

/// Whether every value of `inputs` (input paths, output folder, prefix) is
/// plain ASCII, which every form of the encoder reads as it is.
bool IsAscii(const JobListInputs& inputs);

/// Whether the outputs of `inputs` go into folders made from their inputs'
/// (the output folder holds kInputDir).
bool OutputBesideInput(const JobListInputs& inputs);

/// A job list's bytes as MakeJobList wrote them, and where each job stands.
struct WrittenJobList {
  std::string bytes;
  /// The offset in `bytes` of each job's first line, then that of the
  /// closing "// $done" line.
  std::vector<size_t> job_starts;
};

class EncoderText;

/// Writes the job list for `inputs` to `destination`, reading the template
/// `job_dir` + `inputs.template_name`. The values are given as the user
/// gave them; `text` writes them in the form each place of the template
/// reads (EncoderText: the ANSI form, and the UTF-8 form in the strings of
/// the successors' file calls). "// $numjobs" names the last job's number.
///
/// Raises, before anything is written: EFOpenError for a template that
/// cannot be read, EConvertError for a start number that is no integer,
/// EValueError for a value holding CR, LF, NUL or Ctrl-Z, ECodePageError
/// for a value that has no place in a form the template needs,
/// EBRegExpError from the substitution. While writing: EFCreateError or
/// EInOutError naming the destination, which then keeps its old content.
/// `before_commit`, when given, is called once every byte is written and
/// before the list replaces the destination; what it raises leaves the
/// destination as it was. `written`, when given, receives a copy of the
/// bytes written.
void MakeJobList(const std::string& destination, const std::string& job_dir,
                 const JobListInputs& inputs, TBRegExp& regexp,
                 const EncoderText& text,
                 const std::function<void()>& before_commit = {},
                 WrittenJobList* written = nullptr);

/// The list of the one job at `place` in `list`, whose number is `number`:
/// "// $numjobs" and the number, the job's bytes as `list` holds them (its
/// empty line included), then "// $done", CR LF after every line.
std::string OneJobList(const WrittenJobList& list, size_t place,
                       int64_t number);

/// MakeJobList with the values written as they are given, their
/// double-byte characters told by `code_page`.
void MakeJobList(const std::string& destination, const std::string& job_dir,
                 const JobListInputs& inputs, TBRegExp& regexp,
                 const CodePage& code_page = CodePage::System(),
                 const std::function<void()>& before_commit = {});

}  // namespace zantor

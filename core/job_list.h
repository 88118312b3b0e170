#pragma once
// The job-list generator: fills one job template once per input file and
// writes the encoder's job list.
//
// The job list is: "// $numjobs " and the last job number, then every job
// (the template's lines with the five placeholders filled, each line ended
// by CR LF) followed by an empty line, then "// $done"; CR LF after every
// line. The destination is replaced atomically: on any failure it is left
// exactly as it was.

#include <string>
#include <string_view>
#include <vector>

#include "base/bregexp.h"
#include "base/text.h"

namespace zantor {

/// What the user chose: the six inputs of a job list.
struct JobListInputs {
  /// The template's catalogue entry, a name relative to the job folder.
  std::string template_name;
  /// The input files, in job order.
  std::vector<std::string> input_paths;
  /// The first job number, as typed.
  std::string start_number = "1";
  /// Numbered output names (prefix, job number, ".avi") when true; the
  /// input's file name after the prefix when false.
  bool sequence = true;
  /// The output folder, as typed; "\" and the name follow it.
  std::string output_dir;
  std::string prefix;
};

/// Writes the job list for `inputs` to `destination`, reading the template
/// `job_dir` + `inputs.template_name`.
///
/// Raises, before anything is written: EFOpenError for a template that
/// cannot be read, EConvertError for a start number that is no integer,
/// EValueError for a value holding CR, LF or NUL, EBRegExpError from the
/// substitution. While writing: EFCreateError or EInOutError naming the
/// destination, which then keeps its old content.
void MakeJobList(const std::string& destination, const std::string& job_dir,
                 const JobListInputs& inputs, TBRegExp& regexp,
                 const CodePage& code_page = CodePage::System());

/// Replaces every occurrence of `placeholder` in `text` by `value`, always
/// taking the leftmost occurrence next and searching again, so that an
/// occurrence that a value forms with the text around it, or with another
/// inserted value, is replaced too. Where those steps would not end (a value
/// that holds its own placeholder, or values that keep forming new
/// occurrences), an occurrence made only of bytes that this call inserted
/// is left alone instead, which makes every call end. An empty placeholder
/// or text has no occurrence.
void ReplaceAll(std::string& text, std::string_view placeholder,
                std::string_view value,
                const CodePage& code_page = CodePage::System());

/// The five placeholders of a job template.
inline constexpr std::string_view kOpenFile1 = "%openfile1%";
inline constexpr std::string_view kSaveFile1 = "%savefile1%";
inline constexpr std::string_view kOpenFile2 = "%openfile2%";
inline constexpr std::string_view kSaveFile2 = "%savefile2%";
inline constexpr std::string_view kCnt = "%cnt%";

}  // namespace zantor

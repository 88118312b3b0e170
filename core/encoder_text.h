#pragma once
// How the values of a job list (input paths, output folder, prefix) are
// written for the encoder, which reads its job list in its ANSI code page.
// On Windows that is the system's own, and values are written as they are.
// Under Wine it is the code page Wine derives from the locale, while the
// values arrive in the locale's encoding (UTF-8 nearly always): they are
// converted here, at the one edge where they enter a job list.

#include <memory>

#include "base/code_page_conversion.h"
#include "base/string_list.h"
#include "base/text.h"
#include "core/encoder_command.h"
#include "core/job_list.h"

namespace zantor {

/// The settings key that names the encoder's code page under Wine, a
/// number; without it the code page is derived from the locale.
inline constexpr std::string_view kCodePageKey = "codepage";

class EncoderText {
 public:
  /// Values as they are, their double-byte characters told by `code_page`.
  static EncoderText AsGiven(const CodePage& code_page = CodePage::System());
  /// Values converted from the locale's character set to the Windows code
  /// page `code_page`. Raises Exception when the system has no converter.
  static EncoderText ConvertedTo(int code_page);
  /// The form for the encoder on `host`: on Windows values as they are;
  /// under Wine converted to the code page that the setting "codepage"
  /// names, else to the one Wine derives from the locale. Raises
  /// EConvertError for a setting that is no number.
  static EncoderText For(EncoderHost host, const TStringList& settings);

  /// `inputs` with the input paths, the output folder and the prefix as
  /// the encoder reads them. Raises ECodePageError naming the value when
  /// a character has no place in the encoder's code page.
  JobListInputs Apply(const JobListInputs& inputs) const;
  /// Whether Apply changes anything: false for values as given, which then
  /// need no copy.
  bool Converts() const { return converter_ != nullptr; }

  /// Which bytes of the written values lead a double-byte character.
  const CodePage& code_page() const { return *code_page_; }

 private:
  EncoderText(const CodePage& code_page,
              std::shared_ptr<const CodePageConverter> converter);

  const CodePage* code_page_;
  std::shared_ptr<const CodePageConverter> converter_;
};

}  // namespace zantor

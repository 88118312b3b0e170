#pragma once
// How the values of a job list (input paths, output folder, prefix) are
// written for the encoder, which reads its job list in its ANSI code page.
// On Windows that is the system's own, and values are written as they are.
// Under Wine it is the code page Wine derives from the locale, while the
// values arrive in the locale's encoding (UTF-8 nearly always): they are
// converted here, at the one edge where they enter a job list.
//
// The encoder's successors read the file names of their file calls as
// UTF-8 (script_calls.h). With the script text kUtf8 a value has a second
// form for those calls, converted from the system's encoding (UTF-8 in
// zantor's own process on Windows, the locale's elsewhere) to UTF-8.
//
// On Windows zantor itself reads and writes every name in UTF-8, whole,
// while the encoder reads its ANSI calls in the system's ANSI code page. A
// file or folder that exists and whose name that code page cannot hold is
// given there by its short (8.3) name, which Windows gives in plain ASCII;
// only the parts of the path that need it are shortened. The comment lines
// of a job ("// $input ...") take the code page's bytes with "?" for what
// it cannot hold, as the encoder writes them itself.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/code_page_conversion.h"
#include "base/string_list.h"
#include "base/text.h"
#include "core/encoder_command.h"
#include "core/job_list.h"
#include "core/placeholders.h"

namespace zantor {

/// The settings key that names the encoder's code page under Wine, a
/// number; without it the code page is derived from the locale.
inline constexpr std::string_view kCodePageKey = "codepage";
/// The settings key that tells how the encoder reads the strings of its
/// file calls: kScriptTextAnsi or kScriptTextUtf8. Without it the encoder
/// program tells (ScriptTextFor).
inline constexpr std::string_view kScriptTextKey = "scripttext";
inline constexpr std::string_view kScriptTextAnsi = "ansi";
inline constexpr std::string_view kScriptTextUtf8 = "utf8";

/// How the encoder reads the strings of its script.
enum class ScriptText {
  /// Every string in the ANSI code page: the encoder itself.
  kAnsi,
  /// The file calls' strings as UTF-8, the rest in the ANSI code page: the
  /// encoder's successors.
  kUtf8,
};

/// ScriptText for kScriptTextAnsi or kScriptTextUtf8. Raises EConvertError
/// naming `name` for any other text.
ScriptText ParseScriptText(std::string_view name);

/// The script text of the encoder that `settings` name: the setting
/// scripttext where it is given; else kAnsi for the encoder itself (no
/// setting encoder, or kDefaultEncoderProgram in any letter case) and
/// kUtf8 for any other program. Raises what ParseScriptText raises.
ScriptText ScriptTextFor(const TStringList& settings);

class EncoderText {
 public:
  /// Values as they are, their double-byte characters told by `code_page`.
  static EncoderText AsGiven(const CodePage& code_page = CodePage::System(),
                             ScriptText script_text = ScriptText::kAnsi);
  /// Values converted from the locale's character set to the Windows code
  /// page `code_page`. Raises Exception when the system has no converter.
  static EncoderText ConvertedTo(int code_page,
                                 ScriptText script_text = ScriptText::kAnsi);
  /// The form for the encoder on `host` that `settings` name: on Windows
  /// values as they are; under Wine converted to the code page that the
  /// setting "codepage" names, else to the one Wine derives from the
  /// locale; the script text as ScriptTextFor tells. Raises EConvertError
  /// for a setting that is no number or no script text.
  static EncoderText For(EncoderHost host, const TStringList& settings);

  /// The same with the script text `script_text`.
  EncoderText WithScriptText(ScriptText script_text) const;
  /// The same with `short_name` giving the short name of an existing file
  /// or folder (ShortPathName's contract); For gives ShortPathName for the
  /// encoder on Windows, every other form none.
  EncoderText WithShortNames(
      std::function<std::string(const std::string&)> short_name) const;

  /// What a value names, which tells what may stand for it.
  enum class Names {
    /// A file or folder that exists (an input, the output folder, the work
    /// file): where the form cannot hold its name, its short name may.
    kFile,
    /// Anything else (the prefix).
    kText,
    /// The file name of an output named after its input.
    kOutputFileName,
  };

  /// `value` (as the system gives it) in `form`: `value` itself where the
  /// form reads its bytes as they are (ASCII, or no conversion at all),
  /// else the form written into `buffer`. Raises ECodePageError naming the
  /// value when the form cannot hold it (never for ValueForm::kComment).
  std::string_view Form(ValueForm form, std::string_view value, Names names,
                        std::string& buffer) const;

  /// `value` in `form` into `out` (replaced) where the form holds it whole,
  /// as it is or converted (no short name, no "?"); false where it does
  /// not. Raises nothing for that.
  bool TryForm(ValueForm form, std::string_view value, std::string& out) const;

  /// The name by which the encoder opens `path`, an existing file, handed
  /// on its command line: `path` where the ANSI code page holds it, else
  /// with its short name in the parts that need one. In the system's
  /// encoding, as the command line is started. Raises ECodePageError as
  /// Form does.
  std::string OpenableName(const std::string& path) const;

  /// `inputs` with the input paths, the output folder and the prefix as
  /// the encoder reads them in its ANSI code page (Form with kAnsi).
  /// Raises ECodePageError naming the value when a character has no place
  /// in that code page; for outputs named after their inputs, also where
  /// an input's file name has none.
  JobListInputs Apply(const JobListInputs& inputs) const;
  /// Whether Apply changes anything: false for values as given, which then
  /// need no copy.
  bool Converts() const { return converter_ != nullptr; }

  /// `inputs` with the input paths, the output folder and the prefix in
  /// UTF-8, as the successors' file calls read them. Raises ECodePageError
  /// naming the value when it is not valid in the system's encoding or
  /// holds a character beyond the Basic Multilingual Plane, which the
  /// successors' reader cannot read.
  JobListInputs ApplyUtf8(const JobListInputs& inputs) const;

  /// `inputs` in `form` (Apply, ApplyUtf8, or the comment form).
  JobListInputs Apply(const JobListInputs& inputs, ValueForm form) const;

  /// Whether a file's short name may stand for its name (WithShortNames).
  bool GivesShortNames() const { return static_cast<bool>(short_name_); }

  /// A converter from the values as `form` writes them (kAnsi or kUtf8)
  /// into UTF-8; null where they are UTF-8 already.
  std::unique_ptr<CodePageConverter> WrittenToUtf8(ValueForm form) const;

  /// Which bytes of the written values lead a double-byte character.
  const CodePage& code_page() const { return *code_page_; }
  /// Which bytes of the values as given lead one: the written values'
  /// where nothing is converted, else the system's.
  const CodePage& given_code_page() const {
    return converter_ ? CodePage::System() : *code_page_;
  }
  ScriptText script_text() const { return script_text_; }

 private:
  EncoderText(const CodePage& code_page,
              std::shared_ptr<const CodePageConverter> converter,
              ScriptText script_text);

  const CodePage* code_page_;
  std::shared_ptr<const CodePageConverter> converter_;
  ScriptText script_text_;
  // From the system's encoding to UTF-8; null where that is UTF-8 already.
  std::shared_ptr<const CodePageConverter> to_utf8_;
  std::function<std::string(const std::string&)> short_name_;

  std::string_view AnsiForm(std::string_view value, Names names,
                            std::string& buffer) const;
  std::string_view Utf8Form(std::string_view value, Names names,
                            std::string& buffer) const;
  // `path` with each part that `holds` refuses in its short form; empty
  // where a part has no short name that `holds` takes.
  std::string Shortened(
      std::string_view path,
      const std::function<bool(std::string_view)>& holds) const;
  [[noreturn]] void Refuse(std::string_view value, Names names,
                           std::string_view why) const;
  // Why `value` has no ANSI form: its bytes are no text, or the encoder's
  // code page cannot hold it.
  std::string AnsiFault(std::string_view value) const;
  // Why a value has no ANSI form: the encoder's code page cannot hold it.
  std::string CodePageFault() const;
};

}  // namespace zantor

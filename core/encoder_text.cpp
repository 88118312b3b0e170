/*
 * Turns the paths, output folder and prefix of a job list into the bytes an encoder can read, or
 * raises an error naming the value that cannot be written. For chooses the conversion from the
 * host and the settings, and the constructor prepares the converters. Form then sends a value down
 * the ANSI, UTF-8 or comment route. The first two pass ASCII through, convert the rest, fall back
 * on short names for existing files and end in Refuse. Apply runs a whole job list through Form,
 * and the With methods return changed copies, leaving their source as it was.
 */
#include "core/encoder_text.h"

#include <string>
#include <utility>

#include "base/errors.h"
#include "base/file_io.h"
#include "core/command_rules.h"
#include "core/locations.h"

namespace zantor {
namespace {

// Folds ASCII letters only and leaves bytes from 0x80 up alone, so the result does not depend on
// the locale.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Why `text` cannot stand in a UTF-8 string of the successors' reader;
// nullptr when it can: valid UTF-8 (no overlong form, no surrogate) of
// characters within the Basic Multilingual Plane.
const char* Utf8Fault(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto byte = [&text](size_t at) {
      return static_cast<unsigned char>(text[at]);
    };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // These leads start four-byte characters. They are refused before their following bytes are
    // looked at, so a cut-off one gets this message too.
    if (lead >= 0xF0 && lead <= 0xF4) {
      return "holds a character beyond the Basic Multilingual Plane, which "
             "the encoder's UTF-8 reader cannot read";
    }
    // A length left at 0 marks a byte that cannot start a character: a stray continuation byte,
    // 0xC0, 0xC1 or anything above 0xF4.
    size_t length = 0;
    unsigned min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      min = 0x800;
    }
    // The length is checked against the end of the text first, since the loop below reads the
    // following bytes without a bounds check of its own.
    bool valid = length != 0 && i + length <= text.size();
    // Keeps the payload bits of the lead; each following byte adds six more. For C3 A9 the lead
    // gives 3, and 3 << 6 | 0x29 is 0xE9, which is at least 0x80 and passes.
    unsigned code = valid ? lead & (length == 2 ? 0x1F : 0x0F) : 0;
    for (size_t k = 1; valid && k < length; ++k) {
      valid = (byte(i + k) & 0xC0) == 0x80;
      code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // The minimum catches three-byte overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80
    // decodes to 0xD800 and falls to the surrogate range.
    if (!valid || code < min || (code >= 0xD800 && code <= 0xDFFF)) {
      return "is not valid text in the system's encoding and cannot be "
             "written in UTF-8 for the encoder";
    }
    i += length;
  }
  return nullptr;
}

}  // namespace

// The comparison is exact, so other letter cases of the two words are refused, unlike the program
// name in ScriptTextFor.
ScriptText ParseScriptText(std::string_view name) {
  if (name == kScriptTextAnsi) return ScriptText::kAnsi;
  if (name == kScriptTextUtf8) return ScriptText::kUtf8;
  throw EConvertError(
      "'" + std::string(name) + "' is no script text: scripttext takes " +
      std::string(kScriptTextAnsi) + " or " + std::string(kScriptTextUtf8));
}

ScriptText ScriptTextFor(const TStringList& settings) {
  const std::string setting = settings.Values(kScriptTextKey);
  if (!setting.empty()) return ParseScriptText(setting);
  return Lower(EncoderProgram(settings)) == Lower(kDefaultEncoderProgram)
             ? ScriptText::kAnsi
             : ScriptText::kUtf8;
}

// Only the address of the code page is kept, so it must outlive this object and its copies. The
// UTF-8 converter is made for kUtf8 alone; a changed script text therefore needs a new
// construction.
EncoderText::EncoderText(const CodePage& code_page,
                         std::shared_ptr<const CodePageConverter> converter,
                         ScriptText script_text)
    : code_page_(&code_page),
      converter_(std::move(converter)),
      script_text_(script_text) {
  if (script_text_ == ScriptText::kUtf8) {
    const std::string charset = CurrentLocaleCharset();
    if (!IsUtf8Charset(charset)) {
      to_utf8_ =
          std::make_shared<const CodePageConverter>(charset, kUtf8CodePage);
    }
  }
}

EncoderText EncoderText::AsGiven(const CodePage& code_page,
                                 ScriptText script_text) {
  return EncoderText(code_page, nullptr, script_text);
}

EncoderText EncoderText::ConvertedTo(int code_page, ScriptText script_text) {
  return EncoderText(CodePage::ByName(std::to_string(code_page)),
                     std::make_shared<const CodePageConverter>(
                         CurrentLocaleCharset(), code_page),
                     script_text);
}

EncoderText EncoderText::For(EncoderHost host, const TStringList& settings) {
  const ScriptText script_text = ScriptTextFor(settings);
  if (host == EncoderHost::kWindows && kBuildHost != EncoderHost::kWindows) {
    // A list made here for a Windows machine: the values as given.
    return AsGiven(CodePage::System(), script_text);
  }
  if (host == EncoderHost::kWindows) {
    // The encoder reads the system's ANSI code page; zantor's own text is
    // in its process's code page (UTF-8 where the system follows the
    // program's manifest). Where the two are one, nothing is converted.
    const int system = SystemAnsiCodePage();
    // For system code page 1252 this compares with "CP1252". On a match there is no converter, so
    // the ANSI form cannot fail, and the short names serve the UTF-8 form only.
    if (CurrentLocaleCharset() == "CP" + std::to_string(system)) {
      return AsGiven(CodePage::System(), script_text)
          .WithShortNames(&ShortPathName);
    }
    return ConvertedTo(system, script_text).WithShortNames(&ShortPathName);
  }
  const std::string setting = settings.Values(kCodePageKey);
  return ConvertedTo(
      setting.empty() ? EncoderCodePageFromLocale() : StrToInt(setting),
      script_text);
}

// Goes through the constructor so that the UTF-8 converter fits the new script text. The
// constructor knows nothing of short names, so they are carried over by hand.
EncoderText EncoderText::WithScriptText(ScriptText script_text) const {
  EncoderText text(*code_page_, converter_, script_text);
  text.short_name_ = short_name_;
  return text;
}

EncoderText EncoderText::WithShortNames(
    std::function<std::string(const std::string&)> short_name) const {
  EncoderText text = *this;
  text.short_name_ = std::move(short_name);
  return text;
}

// The view returned points into either the value or the buffer, so it holds only while both live
// and the buffer is not written again.
std::string_view EncoderText::Form(ValueForm form, std::string_view value,
                                   Names names, std::string& buffer) const {
  switch (form) {
    case ValueForm::kUtf8:
      return Utf8Form(value, names, buffer);
    case ValueForm::kComment:
      if (!converter_ || IsAscii(value)) return value;
      buffer = converter_->ConvertMarked(value);
      return buffer;
    case ValueForm::kAnsi:
      break;
  }
  return AnsiForm(value, names, buffer);
}

bool EncoderText::TryForm(ValueForm form, std::string_view value,
                          std::string& out) const {
  // On this route the converted text is left in the output even when the answer is false.
  if (form == ValueForm::kUtf8) {
    if (to_utf8_ && !IsAscii(value)) {
      out = to_utf8_->Convert(value);
    } else {
      out.assign(value);
    }
    return Utf8Fault(out) == nullptr;
  }
  if (!converter_ || IsAscii(value)) {
    out.assign(value);
    return true;
  }
  return converter_->TryConvert(value, out);
}

std::string_view EncoderText::AnsiForm(std::string_view value, Names names,
                                       std::string& buffer) const {
  if (!converter_ || IsAscii(value)) return value;
  if (converter_->TryConvert(value, buffer)) return buffer;
  // Only something that exists can have a short name to look up; a prefix or an output name goes
  // straight to the refusal.
  if (names == Names::kFile && short_name_) {
    std::string part_form;
    const std::string shortened =
        Shortened(value, [this, &part_form](std::string_view part) {
          return TryForm(ValueForm::kAnsi, part, part_form);
        });
    // The shortened path is still in the encoding of the given value, so it is converted as a
    // whole here; the conversions of single parts served only as tests.
    if (!shortened.empty() && converter_->TryConvert(shortened, buffer)) {
      return buffer;
    }
  }
  Refuse(value, names, AnsiFault(value));
}

std::unique_ptr<CodePageConverter> EncoderText::WrittenToUtf8(
    ValueForm form) const {
  if (form == ValueForm::kUtf8) return nullptr;
  // With a converter the written bytes are in its code page; without one they are still in the
  // locale's character set.
  if (converter_) {
    if (converter_->code_page() == kUtf8CodePage) return nullptr;
    return std::make_unique<CodePageConverter>(
        "CP" + std::to_string(converter_->code_page()), kUtf8CodePage);
  }
  const std::string charset = CurrentLocaleCharset();
  if (IsUtf8Charset(charset)) return nullptr;
  return std::make_unique<CodePageConverter>(charset, kUtf8CodePage);
}

// Needs a converter. Its callers get here only after a conversion failed, which cannot happen
// without one.
std::string EncoderText::AnsiFault(std::string_view value) const {
  // A name whose bytes form no text of the system's encoding is another
  // name wherever the encoder reads it.
  if (!converter_->IsValidText(value))
    return "is not valid text in the system's encoding";
  return CodePageFault();
}

std::string EncoderText::CodePageFault() const {
  return "cannot be written in the encoder's code page " +
         std::to_string(converter_->code_page());
}

std::string_view EncoderText::Utf8Form(std::string_view value, Names names,
                                       std::string& buffer) const {
  if (IsAscii(value)) return value;
  const auto to_utf8 = [this](std::string_view text, std::string& out) {
    if (to_utf8_) {
      out = to_utf8_->Convert(text);
    } else {
      out.assign(text);
    }
  };
  to_utf8(value, buffer);
  // The fault points to a literal, so it still describes the original name after the buffer is
  // overwritten with the shortened path.
  const char* fault = Utf8Fault(buffer);
  if (!fault) return buffer;
  if (names == Names::kFile && short_name_) {
    std::string part_form;
    const std::string shortened =
        Shortened(value, [&to_utf8, &part_form](std::string_view part) {
          to_utf8(part, part_form);
          return Utf8Fault(part_form) == nullptr;
        });
    if (!shortened.empty()) {
      to_utf8(shortened, buffer);
      if (!Utf8Fault(buffer)) return buffer;
    }
  }
  Refuse(value, names, fault);
}

// Needs a short-name function. If the form refuses only the middle part of "C:\Łódź\a.avi" and its
// short path is, say, "C:\D~1", the result is "C:\D~1\a.avi".
std::string EncoderText::Shortened(
    std::string_view path,
    const std::function<bool(std::string_view)>& holds) const {
  const CodePage& code_page = given_code_page();
  std::string out;
  size_t begin = 0;
  for (size_t at = 0;;) {
    // The end counts as a separator, so the last part is handled too. It is tested by equality: a
    // character step must not go past the last byte.
    const bool end = at == path.size();
    if (!end && path[at] != '\\' && path[at] != '/') {
      // Steps by whole characters, because the second byte of a double-byte character can equal a
      // backslash and would split the name in two.
      at += code_page.CharLength(path, at);
      continue;
    }
    const std::string_view part = path.substr(begin, at - begin);
    if (holds(part)) {
      out += part;
    } else {
      // Asks with the original path up to this part, not with the output built so far, so earlier
      // replacements do not affect the lookup.
      const std::string short_path =
          short_name_(std::string(path.substr(0, at)));
      const std::string_view short_part = FileNamePart(short_path, code_page);
      if (short_path.empty() || short_part.empty() || !holds(short_part)) {
        return std::string();
      }
      // A path relative to a drive's working folder ("C:Łódź\a.avi") keeps
      // its drive before the short name.
      if (begin == 0 && part.size() > 2 && part[1] == ':')
        out += part.substr(0, 2);
      out += short_part;
    }
    if (end) return out;
    out += path[at];
    begin = ++at;
  }
}

void EncoderText::Refuse(std::string_view value, Names names,
                         std::string_view why) const {
  if (names == Names::kOutputFileName) {
    throw ECodePageError("The output named after \"" + std::string(value) +
                         "\" " + std::string(why) +
                         ": numbered names avoid it");
  }
  std::string text = "\"" + std::string(value) + "\" " + std::string(why);
  // The same condition under which the two forms try a short name, so the message speaks of one
  // only where it was sought.
  if (names == Names::kFile && short_name_) {
    text += ", and Windows gives it no short name";
  }
  throw ECodePageError(text);
}

// The converted form is only a test and is dropped; what is returned stays in the encoding of the
// given path.
std::string EncoderText::OpenableName(const std::string& path) const {
  std::string form;
  if (TryForm(ValueForm::kAnsi, path, form)) return path;
  // The command line is started in the system's encoding: the parts the
  // code page holds stay as they are, the others take their short names.
  if (short_name_) {
    std::string part_form;
    std::string shortened =
        Shortened(path, [this, &part_form](std::string_view part) {
          return TryForm(ValueForm::kAnsi, part, part_form);
        });
    if (!shortened.empty()) return shortened;
  }
  Refuse(path, Names::kFile, AnsiFault(path));
}

JobListInputs EncoderText::Apply(const JobListInputs& inputs,
                                 ValueForm form) const {
  JobListInputs converted;
  converted.template_name = inputs.template_name;
  converted.start_number = inputs.start_number;
  converted.sequence = inputs.sequence;
  converted.job_numbers = inputs.job_numbers;
  // One buffer serves all the calls below, so a result must be stored before the next call
  // overwrites it.
  std::string buffer;
  for (std::string_view path : inputs.input_paths) {
    converted.input_paths.push_back(Form(form, path, Names::kFile, buffer));
    // Called only for the error it may raise. An input can pass by its short name, but an output
    // named after it takes the long one, which the form must hold itself.
    if (!inputs.sequence) {
      Form(form, FileNamePart(path, given_code_page()), Names::kOutputFileName,
           buffer);
    }
  }
  // With "%inputdir%" the output folder is made from each input's.
  converted.output_dir = std::string(
      Form(form, inputs.output_dir,
           OutputBesideInput(inputs) ? Names::kText : Names::kFile, buffer));
  converted.prefix =
      std::string(Form(form, inputs.prefix, Names::kText, buffer));
  return converted;
}

JobListInputs EncoderText::Apply(const JobListInputs& inputs) const {
  // Without a converter the ANSI form returns each value unchanged and refuses none, so the walk
  // is skipped.
  if (!converter_) return inputs;
  return Apply(inputs, ValueForm::kAnsi);
}

// Has no such shortcut: even text that needs no conversion must pass the UTF-8 check.
JobListInputs EncoderText::ApplyUtf8(const JobListInputs& inputs) const {
  return Apply(inputs, ValueForm::kUtf8);
}

}  // namespace zantor

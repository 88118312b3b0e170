#include "core/encoder_text.h"

#include <string>
#include <utility>

#include "base/errors.h"
#include "core/command_rules.h"
#include "core/locations.h"

namespace zantor {
namespace {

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
    if (lead >= 0xF0 && lead <= 0xF4) {
      return "holds a character beyond the Basic Multilingual Plane, which "
             "the encoder's UTF-8 reader cannot read";
    }
    size_t length = 0;
    unsigned min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      min = 0x800;
    }
    bool valid = length != 0 && i + length <= text.size();
    unsigned code = valid ? lead & (length == 2 ? 0x1F : 0x0F) : 0;
    for (size_t k = 1; valid && k < length; ++k) {
      valid = (byte(i + k) & 0xC0) == 0x80;
      code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (!valid || code < min || (code >= 0xD800 && code <= 0xDFFF)) {
      return "is not valid text in the system's encoding and cannot be "
             "written in UTF-8 for the encoder";
    }
    i += length;
  }
  return nullptr;
}

// `inputs` with the three values through `convert`.
template <typename Convert>
JobListInputs Converted(const JobListInputs& inputs, Convert&& convert) {
  JobListInputs converted;
  converted.template_name = inputs.template_name;
  converted.start_number = inputs.start_number;
  converted.sequence = inputs.sequence;
  converted.job_numbers = inputs.job_numbers;
  for (std::string_view path : inputs.input_paths) {
    converted.input_paths.push_back(convert(path));
  }
  converted.output_dir = convert(inputs.output_dir);
  converted.prefix = convert(inputs.prefix);
  return converted;
}

}  // namespace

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
  if (host == EncoderHost::kWindows) {
    return AsGiven(CodePage::System(), script_text);
  }
  const std::string setting = settings.Values(kCodePageKey);
  return ConvertedTo(
      setting.empty() ? EncoderCodePageFromLocale() : StrToInt(setting),
      script_text);
}

EncoderText EncoderText::WithScriptText(ScriptText script_text) const {
  return EncoderText(*code_page_, converter_, script_text);
}

JobListInputs EncoderText::Apply(const JobListInputs& inputs) const {
  if (!converter_) return inputs;
  return Converted(inputs, [this](std::string_view value) {
    return converter_->Convert(value);
  });
}

JobListInputs EncoderText::ApplyUtf8(const JobListInputs& inputs) const {
  return Converted(inputs, [this](std::string_view value) {
    std::string utf8 = to_utf8_ ? to_utf8_->Convert(value) : std::string(value);
    if (const char* fault = Utf8Fault(utf8)) {
      throw ECodePageError("\"" + std::string(value) + "\" " + fault);
    }
    return utf8;
  });
}

}  // namespace zantor

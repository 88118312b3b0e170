#include "core/encoder_text.h"

#include <string>
#include <utility>

namespace zantor {

EncoderText::EncoderText(const CodePage& code_page,
                         std::shared_ptr<const CodePageConverter> converter)
    : code_page_(&code_page), converter_(std::move(converter)) {}

EncoderText EncoderText::AsGiven(const CodePage& code_page) {
  return EncoderText(code_page, nullptr);
}

EncoderText EncoderText::ConvertedTo(int code_page) {
  return EncoderText(CodePage::ByName(std::to_string(code_page)),
                     std::make_shared<const CodePageConverter>(
                         CurrentLocaleCharset(), code_page));
}

EncoderText EncoderText::For(EncoderHost host, const TStringList& settings) {
  if (host == EncoderHost::kWindows) return AsGiven();
  const std::string setting = settings.Values(kCodePageKey);
  return ConvertedTo(setting.empty() ? EncoderCodePageFromLocale()
                                     : StrToInt(setting));
}

JobListInputs EncoderText::Apply(const JobListInputs& inputs) const {
  if (!converter_) return inputs;
  JobListInputs converted;
  converted.template_name = inputs.template_name;
  converted.start_number = inputs.start_number;
  converted.sequence = inputs.sequence;
  converted.job_numbers = inputs.job_numbers;
  for (std::string_view path : inputs.input_paths) {
    converted.input_paths.push_back(converter_->Convert(path));
  }
  converted.output_dir = converter_->Convert(inputs.output_dir);
  converted.prefix = converter_->Convert(inputs.prefix);
  return converted;
}

}  // namespace zantor

#include "core/encoder_settings.h"

#include <utility>

#include "core/command_rules.h"
#include "core/locations.h"

namespace zantor {

int ParseEncoders(std::string_view text, std::string_view what) {
  int value = 0;
  bool digits = !text.empty() && text.size() <= 3;
  for (char c : text) {
    if (c < '0' || c > '9') digits = false;
  }
  if (digits) {
    for (char c : text) value = value * 10 + (c - '0');
  }
  if (!digits || value < kMinEncoders || value > kMaxEncoders) {
    throw ESettingError(std::string(what) + " must be a whole number from " +
                        std::to_string(kMinEncoders) + " to " +
                        std::to_string(kMaxEncoders) + ", not \"" +
                        std::string(text) + "\"");
  }
  return value;
}

EncoderSettings ReadEncoderSettings(const TStringList& settings,
                                    EncoderHost host, std::string wine_prefix,
                                    std::optional<int> encoders_given) {
  EncoderSettings encoder;
  encoder.vdmdir = settings.Values(kVdmDirKey);
  encoder.program = EncoderProgram(settings);
  encoder.title_word = EncoderTitleWord(settings);
  encoder.host = host;
  encoder.wine_prefix = std::move(wine_prefix);
  if (encoders_given) {
    encoder.encoders = *encoders_given;
    return encoder;
  }
  const std::string encoders = settings.Values(kEncodersKey);
  if (!encoders.empty()) {
    encoder.encoders =
        ParseEncoders(encoders, "The setting " + std::string(kEncodersKey) +
                                    " in " + std::string(kSettingsFileName));
  }
  return encoder;
}

}  // namespace zantor

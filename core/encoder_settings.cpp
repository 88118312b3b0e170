/*
 * Builds the EncoderSettings for a Run from the settings list and the caller's overrides, checking
 * the file's text on the way. An override wins over the file, and where neither gives a value the
 * struct's default stays. The parsers take the name of the value's source, so their ESettingError
 * can say where the bad text came from.
 */
#include "core/encoder_settings.h"

#include <array>
#include <utility>

#include "core/command_rules.h"
#include "core/locations.h"

namespace zantor {

namespace {

// A name's position is its enumerator's value: PriorityName and ParsePriority cast between the
// two, so this order and the enum's must change together.
constexpr std::array<std::string_view, 3> kPriorityNames = {"normal", "below",
                                                            "idle"};

// The setting `key` of the settings file, as ESettingError names it.
std::string SettingName(std::string_view key) {
  return "The setting " + std::string(key) + " in " +
         std::string(kSettingsFileName);
}

}  // namespace

std::string_view PriorityName(EncoderPriority priority) {
  return kPriorityNames[static_cast<size_t>(priority)];
}

EncoderPriority ParsePriority(std::string_view text, std::string_view what) {
  for (size_t i = 0; i < kPriorityNames.size(); ++i) {
    const std::string_view name = kPriorityNames[i];
    // Equal lengths are settled first, which keeps text[k] in range below.
    bool same = text.size() == name.size();
    for (size_t k = 0; same && k < name.size(); ++k) {
      const char c = text[k];
      same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) ==
             name[k];
    }
    if (same) return static_cast<EncoderPriority>(i);
  }
  throw ESettingError(std::string(what) +
                      " must be normal, below or idle, not \"" +
                      std::string(text) + "\"");
}

int ParseEncoders(std::string_view text, std::string_view what) {
  int value = 0;
  // At most three digits keeps the value at 999 or less, so the sum below cannot overflow; "0004"
  // is refused for its length alone.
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

EncoderSettings ReadEncoderSettings(
    const TStringList& settings, EncoderHost host, std::string wine_prefix,
    std::optional<int> encoders_given,
    std::optional<EncoderPriority> priority_given) {
  EncoderSettings encoder;
  encoder.vdmdir = settings.Values(kVdmDirKey);
  encoder.program = EncoderProgram(settings);
  encoder.title_word = EncoderTitleWord(settings);
  encoder.host = host;
  encoder.wine_prefix = std::move(wine_prefix);
  const std::string encoders = settings.Values(kEncodersKey);
  // With an override the file's text is not parsed, so a bad entry there raises nothing.
  if (encoders_given) {
    encoder.encoders = *encoders_given;
  } else if (!encoders.empty()) {
    encoder.encoders = ParseEncoders(encoders, SettingName(kEncodersKey));
  }
  const std::string priority = settings.Values(kPriorityKey);
  if (priority_given) {
    encoder.priority = *priority_given;
  } else if (!priority.empty()) {
    encoder.priority = ParsePriority(priority, SettingName(kPriorityKey));
  }
  const std::string keep_awake = settings.Values(kKeepAwakeKey);
  // Only the exact texts "0" and "1" pass; a missing or empty setting keeps the default.
  if (keep_awake == "0") {
    encoder.keep_awake = false;
  } else if (!keep_awake.empty() && keep_awake != "1") {
    throw ESettingError(SettingName(kKeepAwakeKey) + " must be 0 or 1, not \"" +
                        keep_awake + "\"");
  }
  return encoder;
}

}  // namespace zantor

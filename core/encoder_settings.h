#pragma once
// The encoder as the settings describe it, read once into one value that a
// Run is handed: where it lies, its program, the word its windows' titles
// hold, the host that runs it and how many run at once.

#include <optional>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/string_list.h"
#include "core/encoder_command.h"

namespace zantor {

/// The fewest and the most encoders that may run at once.
inline constexpr int kMinEncoders = 1;
inline constexpr int kMaxEncoders = 64;

/// A setting holds a value that the program cannot take; the message names
/// the setting and the value.
class ESettingError : public Exception {
 public:
  using Exception::Exception;
};

/// The priority the encoders of a Run start at: on POSIX the nice value of
/// their process group (0, 10, 19), on Windows their priority class
/// (normal, below normal, idle).
enum class EncoderPriority { kNormal, kBelow, kIdle };

/// "normal", "below" or "idle": the setting's values, in the order of
/// EncoderPriority.
std::string_view PriorityName(EncoderPriority priority);

/// The priority that `text` names (PriorityName, without regard to case),
/// from the setting, the command line's option or the window's choice,
/// named `what` in the message. Raises ESettingError naming `what` and
/// `text` for any other text.
EncoderPriority ParsePriority(std::string_view text, std::string_view what);

struct EncoderSettings {
  /// The folder of the setting vdmdir, as written there.
  std::string vdmdir;
  /// The program file in that folder (EncoderProgram).
  std::string program{kDefaultEncoderProgram};
  /// The word the watch looks for in the titles (EncoderTitleWord).
  std::string title_word;
  EncoderHost host = kBuildHost;
  /// The Wine prefix through whose drives the encoder on kWine reaches this
  /// system's files.
  std::string wine_prefix;
  /// How many encoders run at once (kMinEncoders to kMaxEncoders).
  int encoders = kMinEncoders;
  /// The priority the encoders start at.
  EncoderPriority priority = EncoderPriority::kNormal;
  /// Whether the system is kept from sleeping on idle while the Run works.
  bool keep_awake = true;
};

/// The encoder of `settings` on `host`, its files reached through
/// `wine_prefix` there. `encoders`, where given (the command line's
/// option, the window's choice), is the number of encoders, and the
/// setting encoders is not read; so is `priority`, where given, the
/// encoders' priority, and the setting priority is not read. Raises
/// ESettingError for an encoders setting that is read and is no whole
/// number from kMinEncoders to kMaxEncoders, a priority setting that is
/// read and that ParsePriority refuses and a keepawake other than "0" or
/// "1". An empty value counts as none.
EncoderSettings ReadEncoderSettings(
    const TStringList& settings, EncoderHost host, std::string wine_prefix,
    std::optional<int> encoders = std::nullopt,
    std::optional<EncoderPriority> priority = std::nullopt);

/// The number of encoders that `text` asks for (the setting, the command
/// line's option or the window's choice), named `what` in the message.
/// Raises ESettingError naming `what` and `text` for anything but a whole
/// number from kMinEncoders to kMaxEncoders.
int ParseEncoders(std::string_view text, std::string_view what);

}  // namespace zantor

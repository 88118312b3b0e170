#pragma once
// Where zantor finds its files: everything lies beside the executable.

#include <string>
#include <string_view>

#include "base/string_list.h"

namespace zantor {

inline constexpr std::string_view kSettingsFileName = "zantor.ini";
inline constexpr std::string_view kWorkFileName = "temp.jobs";
inline constexpr std::string_view kJobFolderName = "job";

/// The settings file's keys: the folder that holds the encoder, and the
/// completion sound relative to the program's folder.
inline constexpr std::string_view kVdmDirKey = "vdmdir";
inline constexpr std::string_view kEndWavKey = "endwav";
/// Optional keys for the encoder's successors: its program file in the
/// encoder folder, and the word its windows' titles hold while it works.
/// Absent (or empty), the encoder is VirtualDubMod.
inline constexpr std::string_view kEncoderKey = "encoder";
inline constexpr std::string_view kTitleWordKey = "titleword";

struct Locations {
  /// The executable's folder, ending with the folder separator.
  std::string app_dir;
  /// The template folder: `app_dir` followed by "job" and the separator.
  std::string job_dir;
};

/// The locations for an executable at `executable_path` (a full path).
Locations LocationsFor(std::string_view executable_path);

/// Loads the settings file "zantor.ini" of `app_dir`. Raises EFOpenError
/// naming the file's full path when it is missing or unreadable.
TStringList LoadSettings(const std::string& app_dir);

}  // namespace zantor

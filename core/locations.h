#pragma once
// Where zantor finds its files: everything lies in one program folder,
// the executable's own folder, or the user's own copy of it where the
// executable's folder may not be written (an installation for all users).

#include <string>
#include <string_view>

#include "base/string_list.h"

namespace zantor {

inline constexpr std::string_view kSettingsFileName = "zantor.ini";
inline constexpr std::string_view kWorkFileName = "temp.jobs";
inline constexpr std::string_view kJobFolderName = "job";
/// The user's own program folder, in the user's data folder.
inline constexpr std::string_view kUserFolderName = "zantor";

/// The settings file's keys: the folder that holds the encoder, and the
/// completion sound relative to the program's folder.
inline constexpr std::string_view kVdmDirKey = "vdmdir";
inline constexpr std::string_view kEndWavKey = "endwav";
/// Optional keys for the encoder's successors: its program file in the
/// encoder folder, and the word its windows' titles hold while it works.
/// Absent (or empty), the encoder is VirtualDubMod.
inline constexpr std::string_view kEncoderKey = "encoder";
inline constexpr std::string_view kTitleWordKey = "titleword";
/// Optional key: how many encoders run at once, each on one job (1 to 64);
/// absent (or empty), one encoder runs the whole list.
inline constexpr std::string_view kEncodersKey = "encoders";
/// Optional key: whether a Run keeps the system from sleeping on idle
/// ("1", the default, or "0").
inline constexpr std::string_view kKeepAwakeKey = "keepawake";
/// Optional key: the priority the encoders start at ("normal", the
/// default, "below" or "idle").
inline constexpr std::string_view kPriorityKey = "priority";

struct Locations {
  /// The program folder, ending with the folder separator: the settings,
  /// the completion sound and the work file lie here.
  std::string app_dir;
  /// The template folder: `app_dir` followed by "job" and the separator.
  std::string job_dir;
};

/// The locations beside an executable at `executable_path` (a full path).
Locations LocationsFor(std::string_view executable_path);

/// The program folder that the window and zantor-cli work in, for the
/// executable at `executable_path`: its own folder (LocationsFor) when the
/// user may write there. Otherwise the user's own folder, UserDataFolder()
/// followed by "zantor", which gets from the executable's folder whatever
/// of these it lacks: the settings file, the completion sound that its own
/// settings name (a path below the folder; an absolute one or one that
/// climbs out with ".." is left alone) and the job folder, copied whole
/// only when it has no job folder at all, so a template the user deleted
/// stays deleted (it is filled under another name and renamed, so it never
/// appears half copied). Nothing there is ever replaced, and what the
/// executable's folder lacks is not copied. Raises EFolderError naming a folder
/// that cannot be created or read, EFOpenError or EFCreateError naming a file
/// that cannot be copied, and what UserDataFolder() raises.
Locations ProgramLocations(std::string_view executable_path);

/// Loads the settings file "zantor.ini" of `app_dir`. Raises EFOpenError
/// naming the file's full path when it is missing or unreadable.
TStringList LoadSettings(const std::string& app_dir);

}  // namespace zantor

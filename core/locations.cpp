#include "core/locations.h"

#include <vector>

#include "base/code_page_conversion.h"
#include "base/errors.h"
#include "base/file_io.h"
#include "base/file_status.h"
#include "base/text.h"
#include "base/user_folder.h"
#include "base/user_text.h"

namespace zantor {
namespace {

bool Occupied(const std::string& path) {
  return RegularFileStatus(path).has_value() || IsFolder(path);
}

// Copies the file `source` to `destination` unless something is there
// already or there is no such file to copy.
void CopyFileIfMissing(const std::string& source,
                       const std::string& destination) {
  if (Occupied(destination) || !RegularFileStatus(source)) return;
  // Atomically: a start that fails half way leaves no half file that the
  // next start would keep.
  WriteFileAtomically(destination, ReadFileBytes(source));
}

// Copies the tree `source` into the folder `destination` (both ending with
// the separator), which is made where it is missing: files and sub-folders
// that it lacks, links to folders left out.
void CopyFolder(const std::string& source, const std::string& destination) {
  std::vector<FolderEntry> entries;
  if (!ListFolder(source, [&](const FolderEntry& entry) {
        if (entry.name != "." && entry.name != "..") entries.push_back(entry);
      })) {
    throw EFolderError("read", source, "It cannot be listed.");
  }
  CreateFolders(destination);
  for (const FolderEntry& entry : entries) {
    if (entry.is_folder) {
      CopyFolder(source + entry.name + kPathDelim,
                 destination + entry.name + kPathDelim);
    } else {
      CopyFileIfMissing(source + entry.name, destination + entry.name);
    }
  }
}

// Whether `path` stays below the folder it is relative to.
bool BelowTheFolder(const std::string& path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\' ||
      path.find(':') != std::string::npos) {
    return false;
  }
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// Gives the user's program folder `own` what it lacks of `beside`'s.
void FillUserFolder(const Locations& beside, const Locations& own) {
  CreateFolders(own.app_dir);
  const std::string settings(kSettingsFileName);
  CopyFileIfMissing(beside.app_dir + settings, own.app_dir + settings);
  // The sound that will be played: the one the user's settings name.
  if (RegularFileStatus(own.app_dir + settings)) {
    const std::string sound =
        LoadSettings(own.app_dir).Values(std::string(kEndWavKey));
    if (BelowTheFolder(sound) && !Occupied(own.app_dir + sound) &&
        RegularFileStatus(beside.app_dir + sound)) {
      CreateFolders(ExtractFilePath(own.app_dir + sound));
      CopyFileIfMissing(beside.app_dir + sound, own.app_dir + sound);
    }
  }
  if (!Occupied(own.job_dir) && IsFolder(beside.job_dir)) {
    // The job folder appears whole or not at all: a copy that fails half
    // way is finished by the next start.
    const std::string job(kJobFolderName);
    const std::string staging = own.app_dir + "." + job + "-copy";
    CopyFolder(beside.job_dir, staging + kPathDelim);
    RenameFolder(staging, own.app_dir + job);
  }
}

}  // namespace

Locations LocationsFor(std::string_view executable_path) {
  Locations locations;
  locations.app_dir = ExtractFilePath(executable_path);
  locations.job_dir =
      locations.app_dir + std::string(kJobFolderName) + kPathDelim;
  return locations;
}

Locations ProgramLocations(std::string_view executable_path) {
  const Locations beside = LocationsFor(executable_path);
  if (FolderWritable(beside.app_dir)) return beside;
  Locations own;
  own.app_dir = UserDataFolder() + std::string(kUserFolderName) + kPathDelim;
  own.job_dir = own.app_dir + std::string(kJobFolderName) + kPathDelim;
  FillUserFolder(beside, own);
  return own;
}

TStringList LoadSettings(const std::string& app_dir) {
  TStringList settings;
  const std::string path = app_dir + std::string(kSettingsFileName);
  settings.SetText(
      UserFileText(std::string(TextOfUserFile(ReadFileBytes(path), path))));
  return settings;
}

}  // namespace zantor

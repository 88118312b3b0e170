#include "core/locations.h"

#include "base/text.h"

namespace zantor {

Locations LocationsFor(std::string_view executable_path) {
  Locations locations;
  locations.app_dir = ExtractFilePath(executable_path);
  locations.job_dir =
      locations.app_dir + std::string(kJobFolderName) + kPathDelim;
  return locations;
}

TStringList LoadSettings(const std::string& app_dir) {
  TStringList settings;
  settings.LoadFromFile(app_dir + std::string(kSettingsFileName));
  return settings;
}

}  // namespace zantor

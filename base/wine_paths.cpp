/*
 * Translates paths by text alone, apart from reading one symbolic link in the prefix's drive
 * table, so the file named need not exist.
 */
#include "base/wine_paths.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zantor {
namespace {

std::string Slashes(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

bool IsDrivePath(std::string_view path) {
  return path.size() >= 2 &&
         std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

}  // namespace

std::string WinePrefix() {
  // A variable that is set but empty counts as unset.
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) {
    return prefix;
  }
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.wine";
}

std::optional<std::string> WinePosixPath(std::string_view path,
                                         const std::string& prefix) {
  if (!IsDrivePath(path)) return Slashes(path);
  // The table's names are lower case and POSIX names are case-sensitive, so "C:" must look up
  // "c:".
  const char letter =
      static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
  const std::filesystem::path drive =
      std::filesystem::path(prefix) / "dosdevices" / std::string{letter, ':'};
  std::error_code error;
  std::filesystem::path root = std::filesystem::read_symlink(drive, error);
  if (error) {
    if (letter != 'z') return std::nullopt;
    root = "/";
  } else if (root.is_relative()) {
    // Wine writes the drives of its own prefix as "../drive_c".
    root = drive.parent_path() / root;
  }
  // Normalizing turns "/p/dosdevices/../drive_c" into "/p/drive_c". Trailing slashes then go,
  // leaving a root of "/" empty, so that "Z:\a" gives "/a" and not "//a".
  std::string mapped = root.lexically_normal().string();
  std::string rest = Slashes(path.substr(2));
  while (!mapped.empty() && mapped.back() == '/') mapped.pop_back();
  // A path without a slash after the colon is taken from the drive's root: "c:f" reads as "c:/f".
  if (!rest.empty() && rest.front() != '/') rest.insert(rest.begin(), '/');
  return mapped + rest;
}

}  // namespace zantor

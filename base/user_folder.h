#pragma once
// The folder where programs keep each user's own files.

#include <string>

namespace zantor {

/// The user's folder for the data of programs, ending with the separator:
/// on POSIX systems $XDG_DATA_HOME when it is an absolute path, else
/// ~/.local/share ($HOME, else the home folder of the user database); on
/// Windows %LOCALAPPDATA%. The folder need not exist. Raises Exception when
/// the system names none.
std::string UserDataFolder();

}  // namespace zantor

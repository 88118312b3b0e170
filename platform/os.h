#pragma once
// The operating system's services that zantor needs: its own location,
// starting a program, the titles of the desktop's top-level windows and
// playing a sound. One implementation per platform.

#include <string>

namespace zantor {

/// The full path of the running executable file, with symbolic links
/// resolved; never the working folder. Raises Exception when the system
/// cannot tell.
std::string ExecutablePath();

}  // namespace zantor

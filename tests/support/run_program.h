#pragma once
// Runs a program and captures what it prints, for tests of the real
// executables.

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace zantor::testing {

struct ProgramResult {
  int status = -1;  ///< exit status, or 128 + signal number
  std::string out;
  std::string err;
};

/// Runs `program` with `args` (no shell), feeding `input` on standard input,
/// in the working folder `cwd` when not empty, with `env` ("NAME=value")
/// added to the environment; waits for it to end.
ProgramResult RunProgram(const std::string& program,
                         const std::vector<std::string>& args,
                         const std::string& input = {},
                         const std::string& cwd = {},
                         const std::vector<std::string>& env = {});

/// For a program that may play a sound where there is no sound card: writes
/// an ALSA configuration with a silent default device into `folder` and
/// returns the environment entry ("NAME=value") that points ALSA at it.
inline std::string SilentSoundDevice(const std::string& folder) {
  WriteBytes(folder + "/alsa.conf", "pcm.!default { type null }\n");
  return "ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:" + folder + "/alsa.conf";
}

/// The lines of what a program printed, `text`, each without the `end`
/// that closes it; a last line without one counts too. Empty for an empty
/// text.
inline std::vector<std::string> Lines(const std::string& text,
                                      const std::string& end = "\n") {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t stop = text.find(end, start);
    if (stop == std::string::npos) stop = text.size();
    lines.push_back(text.substr(start, stop - start));
    start = stop + end.size();
  }
  return lines;
}

}  // namespace zantor::testing

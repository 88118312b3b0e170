#pragma once
// Runs a program and captures what it prints, for tests of the real
// executables.

#include <string>
#include <vector>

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

}  // namespace zantor::testing

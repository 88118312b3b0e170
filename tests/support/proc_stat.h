#pragma once
// What /proc/<pid>/stat tells of a process: its state and its nice value.
// Linux only.

#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zantor::testing {

/// The line of /proc/<pid>/stat from the field after the program's name
/// (which ends with the last ')'): the state first. Empty once it is gone.
inline std::string StatFields(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)),
                         std::istreambuf_iterator<char>());
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= stat.size()) return {};
  return stat.substr(name_end + 2);
}

/// The state letter of process `pid` ('S', 'R', 'T' for stopped, 'Z' for
/// a zombie); 0 once it is gone.
inline char ProcessState(pid_t pid) {
  const std::string fields = StatFields(pid);
  return fields.empty() ? 0 : fields[0];
}

/// Whether `pids` holds processes and every one of them is in `state`.
inline bool AllInState(const std::vector<pid_t>& pids, char state) {
  for (pid_t pid : pids) {
    if (ProcessState(pid) != state) return false;
  }
  return !pids.empty();
}

/// The nice value of process `pid` (the 19th field); -100 once it is gone.
inline int NiceValue(pid_t pid) {
  const std::string fields = StatFields(pid);
  if (fields.empty()) return -100;
  // The state is the 3rd field.
  size_t at = 0;
  for (int field = 3; field < 19; ++field) {
    at = fields.find(' ', at);
    if (at == std::string::npos) return -100;
    ++at;
  }
  return std::atoi(fields.c_str() + at);
}

}  // namespace zantor::testing

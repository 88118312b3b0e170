#include "tests/support/fake_os.h"

namespace zantor::testing {

Launcher::ProcessId FakeLauncher::Start(const std::string& command_line,
                                        StartShow show) {
  (void)show;
  if (start_failure) {
    throw EStartError("Cannot start \"" + command_line +
                      "\": " + *start_failure);
  }
  started.push_back(command_line);
  const ProcessId process = next_process_++;
  running[process] = true;
  if (ticks_until_end) ticks_left_[process] = *ticks_until_end;
  return process;
}

bool FakeLauncher::IsRunning(ProcessId process) {
  asked.push_back(process);
  const auto found = running.find(process);
  if (found == running.end() || !found->second) return false;
  const auto ticks = ticks_left_.find(process);
  if (ticks == ticks_left_.end()) return true;
  if (ticks->second == 0) {
    found->second = false;
    return false;
  }
  --ticks->second;
  return true;
}

void FakeLauncher::EndAll() {
  for (auto& process : running) process.second = false;
}

}  // namespace zantor::testing

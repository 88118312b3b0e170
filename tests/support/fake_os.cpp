/*
 * Keeps processes and windows in plain containers that a test fills and reads. `running` decides
 * whether a process lives: Start adds it as true, and a used-up tick count, End, FinishAll or the
 * test itself turns it false. EndOf answers only after that.
 */
#include "tests/support/fake_os.h"

namespace zantor::testing {

Launcher::ProcessId FakeLauncher::Start(const std::string& command_line,
                                        StartShow show, const FileLock* lease,
                                        StartPriority priority) {
  // A failing call counts too but uses up no process id: with fail_at 1 the second call throws and
  // the third still gets 101.
  const size_t call = calls_++;
  if (start_failure || (fail_at && call == *fail_at)) {
    throw EStartError("Cannot start \"" + command_line +
                      "\": " + start_failure.value_or("not found"));
  }
  started.push_back(command_line);
  shows.push_back(show);
  leases.push_back(lease);
  priorities.push_back(priority);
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
  // With ticks_until_end 2, IsRunning answers true twice; the third call finds 0 and marks the
  // process ended.
  if (ticks->second == 0) {
    found->second = false;
    return false;
  }
  --ticks->second;
  return true;
}

std::optional<ProcessEnd> FakeLauncher::EndOf(ProcessId process) {
  const auto found = running.find(process);
  if (found == running.end() || found->second) return std::nullopt;
  const auto end = ends.find(process);
  return end == ends.end() ? ProcessEnd{} : end->second;
}

void FakeLauncher::End(ProcessId process) {
  ended.push_back(process);
  const auto found = running.find(process);
  // A process that has already ended keeps its end; only the request is recorded.
  if (found == running.end() || !found->second) return;
  found->second = false;
  ends[process] = ProcessEnd{128 + 9, true};
}

void FakeLauncher::FinishAll() {
  for (auto& process : running) process.second = false;
}

void FakeLauncher::EndAll() {
  for (const auto& [process, runs] : running) {
    // End changes the value in place and neither adds nor removes entries, so the loop's iterators
    // stay valid.
    if (runs) End(process);
  }
}

std::vector<std::string> FakeWindowTitles::TopLevelTitles() {
  std::vector<std::string> all = titles;
  for (const DesktopWindow& window : windows) all.push_back(window.title);
  return all;
}

std::vector<DesktopWindow> FakeWindowTitles::TopLevelWindows() {
  std::vector<DesktopWindow> all = windows;
  for (const std::string& title : titles) {
    // Windows made from `titles` all get id 0, and CloseDialog never removes them, since it erases
    // from `windows` alone.
    all.push_back(DesktopWindow{0, 0, title, false});
  }
  return all;
}

std::string FakeWindowTitles::DialogText(uint64_t window) {
  const auto text = texts.find(window);
  return text == texts.end() ? std::string() : text->second;
}

void FakeWindowTitles::CloseDialog(uint64_t window) {
  closed.push_back(window);
  std::erase_if(windows, [window](const DesktopWindow& candidate) {
    return candidate.id == window;
  });
}

}  // namespace zantor::testing

#pragma once
// Fakes of the OS services (platform/os.h) for the tests of everything
// that receives them: a launcher that starts nothing, a desktop whose
// window titles the test sets, and a sound player that plays nothing. Each
// records what it was asked. No window system needed.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/power_requests.h"

namespace zantor::testing {

/// Starts nothing: records the command lines and hands out process ids,
/// kFirstProcess for the first start and the next number for each further
/// one. A process runs until the test ends it, or, with `ticks_until_end`
/// set, until IsRunning has said so that many times.
class FakeLauncher : public Launcher {
 public:
  static constexpr ProcessId kFirstProcess = 100;

  /// Raises EStartError as the system launcher does, naming the command
  /// line and `start_failure` as the reason, when that is set; nothing is
  /// recorded then.
  ProcessId Start(const std::string& command_line,
                  StartShow show = StartShow::kNormal,
                  const FileLock* lease = nullptr,
                  StartPriority priority = StartPriority::kNormal) override;
  /// Records the question; true while `running` says so.
  bool IsRunning(ProcessId process) override;
  /// What `ends` holds for the process once it runs no more; a plain end
  /// (status 0) where it holds nothing.
  std::optional<ProcessEnd> EndOf(ProcessId process) override;
  /// Records the process and ends it, with the status a killed process has.
  void End(ProcessId process) override;
  /// End() for every process that still runs.
  void EndAll() override;
  /// Record the process.
  void Suspend(ProcessId process) override { suspended.push_back(process); }
  void Resume(ProcessId process) override { resumed.push_back(process); }
  /// Every process started so far ends by itself (status 0).
  void FinishAll();

  /// The reason every Start fails with, while set.
  std::optional<std::string> start_failure;
  /// The one start that fails as with start_failure, "not found" (0 the
  /// first Start call).
  std::optional<size_t> fail_at;
  /// For each process started from now on: how many times IsRunning
  /// answers true before the process ends by itself; nullopt: it runs until
  /// the test ends it.
  std::optional<int> ticks_until_end;

  /// The command lines started, in order, and how each was to show.
  std::vector<std::string> started;
  std::vector<StartShow> shows;
  /// The lease each start was handed (null for none).
  std::vector<const FileLock*> leases;
  /// The priority of each start.
  std::vector<StartPriority> priorities;
  /// The processes Suspend and Resume were asked for, in order.
  std::vector<ProcessId> suspended;
  std::vector<ProcessId> resumed;
  /// How a process ended, where a test says.
  std::map<ProcessId, ProcessEnd> ends;
  /// The processes End was asked to end, in order.
  std::vector<ProcessId> ended;
  /// Every process started, and whether it still runs; a test ends one by
  /// setting it false.
  std::map<ProcessId, bool> running;
  /// The process of every IsRunning call, in order.
  std::vector<ProcessId> asked;

 private:
  ProcessId next_process_ = kFirstProcess;
  size_t calls_ = 0;
  std::map<ProcessId, int> ticks_left_;
};

/// A desktop whose top-level windows are `windows` and windows with the
/// titles `titles` (of no known process).
class FakeWindowTitles : public WindowTitles {
 public:
  std::vector<std::string> TopLevelTitles() override;
  std::vector<DesktopWindow> TopLevelWindows() override;
  /// `texts`' entry for the window, "" where it has none.
  std::string DialogText(uint64_t window) override;
  /// Records the window and takes it off the desktop.
  void CloseDialog(uint64_t window) override;
  /// Records the window.
  void Minimize(uint64_t window) override { minimized.push_back(window); }

  std::vector<std::string> titles;
  std::vector<DesktopWindow> windows;
  std::map<uint64_t, std::string> texts;
  /// The windows CloseDialog and Minimize were asked for, in order.
  std::vector<uint64_t> closed;
  std::vector<uint64_t> minimized;
};

/// Plays nothing; records the files it was asked to play.
class RecordingSound : public SoundPlayer {
 public:
  void PlayAsync(const std::string& path) override { played.push_back(path); }

  std::vector<std::string> played;
};

/// Asks nothing of the system: records each request, "KeepAwake <why>",
/// "released" when a lock goes, "Suspend", "PowerOff", and allows what the
/// test says.
class FakePowerRequests : public PowerRequests {
 public:
  std::unique_ptr<AwakeLock> KeepAwake(const std::string& why) override {
    if (refusal) throw EPowerError(*refusal);
    calls.push_back("KeepAwake " + why);
    return std::make_unique<Lock>(calls);
  }
  bool CanSuspend() override { return can_suspend; }
  bool CanPowerOff() override { return can_power_off; }
  void Suspend() override {
    if (refusal) throw EPowerError(*refusal);
    calls.push_back("Suspend");
  }
  void PowerOff() override {
    if (refusal) throw EPowerError(*refusal);
    calls.push_back("PowerOff");
  }

  bool can_suspend = true;
  bool can_power_off = true;
  /// The message every request but the questions fails with, while set.
  std::optional<std::string> refusal;
  std::vector<std::string> calls;

 private:
  class Lock : public AwakeLock {
   public:
    explicit Lock(std::vector<std::string>& calls) : calls_(calls) {}
    ~Lock() override { calls_.push_back("released"); }

   private:
    std::vector<std::string>& calls_;
  };
};

}  // namespace zantor::testing

#pragma once
// The log of a Run: one file a Run in the user's folder "logs", named by
// the Run's start, that says what was run and what became of every job,
// when it began and ended and the command line that started it. A person
// reads it the next morning, after the window is closed; the last
// kKeptRunLogs are kept.
//
// What it does not: decide anything of the Run. Its callers (the window and
// zantor-cli) hand it what the Run found.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/encoder_settings.h"
#include "core/run_result.h"

namespace zantor {

/// The folder of the logs in the user's own folder.
inline constexpr std::string_view kRunLogFolderName = "logs";
/// How many logs are kept: a new Run removes the oldest beyond these.
inline constexpr size_t kKeptRunLogs = 100;

/// The folder of the Run logs, ending with the separator: "zantor" and
/// "logs" in the user's data folder (UserDataFolder). Raises what
/// UserDataFolder raises.
std::string RunLogFolder();

/// The line zantor-cli prints for a settled job, without the line break:
/// its number, its state (`state` where given, else OutputStateName), its
/// output and the output's size ("-" for none), separated by tabs, and for
/// a failed job the reason, its control characters made blanks.
std::string OutcomeLine(const JobOutcome& outcome, std::string_view state = {});

/// A span of time as a person says it: "45 s", "12 min 31 s",
/// "2 h 0 min 5 s"; whole seconds, rounded down.
std::string DurationText(std::chrono::system_clock::duration duration);

/// The time `when` in this machine's time zone, "2026-12-18 02:41:19".
std::string LocalTimeText(std::chrono::system_clock::time_point when);

/// When a job of a Run ran, and what started it.
struct JobTimes {
  /// When its encoder was started; nullopt for a job never begun.
  std::optional<std::chrono::system_clock::time_point> began;
  /// When the Run settled it.
  std::chrono::system_clock::time_point ended;
  /// The command line that started its encoder; empty for none.
  std::string command_line;
};

/// What the tool tip of a settled job says of its times: "made in 12 min 31
/// s" (the state's name, then how long it ran), then when it began and
/// ended; "never begun" for a job that no encoder was started for.
std::string JobTimesText(const JobOutcome& outcome, const JobTimes& times);

/// What a Run was asked to do, the head of its log.
struct RunLogHead {
  std::string template_name;
  std::string output_dir;
  int encoders = kMinEncoders;
  EncoderPriority priority = EncoderPriority::kNormal;
};

class RunLog {
 public:
  /// Begins the log of a Run that started at `start` in `folder` (ending
  /// with the separator; made where missing), writes its head and removes
  /// the oldest logs there beyond kKeptRunLogs. The file is named by the
  /// start in local time, "2026-12-18 02-41-19.log", with "-2", "-3", ...
  /// before ".log" for a second Run within the same second. Raises
  /// ECreateFolderError or EFCreateError naming the folder or the file.
  RunLog(const std::string& folder, std::chrono::system_clock::time_point start,
         const RunLogHead& head);
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  /// Writes the line of a settled job: OutcomeLine, then when it began and
  /// ended and the command line, separated by tabs. Each line reaches the
  /// file at once, so the log holds every settled job whatever becomes of
  /// the program afterwards. Never raises: a line the system refuses (a
  /// full disk) is lost, and failed() tells.
  void Job(const JobOutcome& outcome, const JobTimes& times);
  /// Writes the Run's last line, "<made> of <total> outputs made", and the
  /// time it ended. Never raises.
  void End(size_t made, size_t total, std::chrono::system_clock::time_point at);

  /// The log's full path.
  const std::string& path() const { return path_; }
  /// Whether a line could not be written.
  bool failed() const { return failed_; }

 private:
  void WriteLine(const std::string& line);

  std::string path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

/// The full path of the newest log in `folder` (by name, which is by
/// start); empty when there is none.
std::string LastRunLog(const std::string& folder);

}  // namespace zantor

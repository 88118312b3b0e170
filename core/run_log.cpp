/*
 * Writes one tab-separated text file per Run and keeps the number of such files bounded. The file
 * names carry the order: RunLogsIn picks out and sorts the logs by name alone, and both the
 * removal of old logs and LastRunLog rest on that order, not on file times. The constructor makes
 * the folder, finds a free name, opens the file, removes old logs and writes the head; Job and End
 * then append through WriteLine, which records a failure instead of raising it.
 */
#include "core/run_log.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <set>
#include <vector>

#include "base/errors.h"
#include "base/file_io.h"
#include "base/text.h"
#include "base/user_folder.h"
#include "core/locations.h"

namespace zantor {
namespace {

constexpr std::string_view kLogExtension = ".log";

// The broken-down local time of `when`. The window and zantor-cli each
// write logs from one thread, so the C library's shared result is safe.
std::tm LocalTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const std::tm* local = std::localtime(&seconds);
  // localtime returns null for a time it cannot represent; a zeroed tm then takes its place, so
  // that nothing dereferences null.
  return local ? *local : std::tm{};
}

std::string FormatTime(std::chrono::system_clock::time_point when,
                       const char* format) {
  const std::tm local = LocalTime(when);
  char text[64];
  // strftime returns 0 when the text does not fit, which gives an empty string. The formats used
  // here need 19 characters for a four-digit year, well within the buffer.
  const size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

// Whether `name` is one of the names RunLog gives: a start's date and time
// followed by ".log", perhaps with a number between.
bool IsRunLogName(std::string_view name) {
  // 19 is the length of the date and time pattern below; this test also keeps name[i] within the
  // name in the loop.
  if (name.size() < 19 + kLogExtension.size()) return false;
  if (!name.ends_with(kLogExtension)) return false;
  const std::string_view pattern = "dddd-dd-dd dd-dd-dd";
  for (size_t i = 0; i < pattern.size(); ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    // A "d" in the pattern needs a digit and any other character must not be one; the next test
    // then requires that other character itself.
    if ((pattern[i] == 'd') != digit) return false;
    if (pattern[i] != 'd' && name[i] != pattern[i]) return false;
  }
  return true;
}

// The logs in `folder`, oldest first. A second log within one second
// ("...-2.log") sorts after the first, as ".log" < "-2.log" does not: the
// part before the extension decides.
std::vector<std::string> RunLogsIn(const std::string& folder) {
  std::vector<std::string> names;
  ListFolder(folder, [&names](const FolderEntry& entry) {
    if (!entry.is_folder && IsRunLogName(entry.name)) {
      names.push_back(entry.name);
    }
  });
  auto key = [](const std::string& name) {
    const std::string stem = name.substr(0, name.size() - kLogExtension.size());
    // Compares the count as a number, so "-10" sorts after "-2", which plain text order would
    // reverse. Offset 20 skips the 19 characters of the stamp and the hyphen; a name without a
    // count gets 1, as the constructor numbers further logs from 2.
    const size_t count =
        stem.size() > 19 ? std::strtoul(stem.c_str() + 20, nullptr, 10) : 1;
    return std::make_pair(stem.substr(0, 19), count);
  };
  std::sort(names.begin(), names.end(),
            [&key](const std::string& a, const std::string& b) {
              return key(a) < key(b);
            });
  return names;
}

// A tab or line break inside a reason or command line would split the log's columns or lines. The
// cast keeps bytes from 0x80 up, which are negative where char is signed, from being taken for
// controls.
std::string WithoutControls(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return text;
}

}  // namespace

std::string RunLogFolder() {
  return UserDataFolder() + std::string(kUserFolderName) + kPathDelim +
         std::string(kRunLogFolderName) + kPathDelim;
}

std::string OutcomeLine(const JobOutcome& outcome, std::string_view state) {
  // "-" stands for no file at all, while an empty file shows as "0".
  std::string line =
      std::to_string(outcome.job.number) + '\t' +
      std::string(state.empty() ? OutputStateName(outcome.state) : state) +
      '\t' + outcome.job.output_name + '\t' +
      (outcome.size ? std::to_string(*outcome.size) : "-");
  if (outcome.state == OutputState::kFailed) {
    line += '\t' + WithoutControls(outcome.reason);
  }
  return line;
}

std::string DurationText(std::chrono::system_clock::duration duration) {
  // The system clock can be set back during a job, which makes the difference negative; it is then
  // shown as "0 s".
  const int64_t total = std::max<int64_t>(
      0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
  const int64_t hours = total / 3600;
  // For 7205 seconds, hours is 2, minutes is 120 % 60 = 0 and seconds is 5, which gives "2 h 0 min
  // 5 s".
  const int64_t minutes = total / 60 % 60;
  const int64_t seconds = total % 60;
  if (hours > 0) {
    return std::to_string(hours) + " h " + std::to_string(minutes) + " min " +
           std::to_string(seconds) + " s";
  }
  if (minutes > 0) {
    return std::to_string(minutes) + " min " + std::to_string(seconds) + " s";
  }
  return std::to_string(seconds) + " s";
}

std::string LocalTimeText(std::chrono::system_clock::time_point when) {
  return FormatTime(when, "%Y-%m-%d %H:%M:%S");
}

std::string JobTimesText(const JobOutcome& outcome, const JobTimes& times) {
  const std::string state(OutputStateName(outcome.state));
  // Must return before the subtraction below, which dereferences began.
  if (!times.began) return state + ", never begun";
  return state + " in " + DurationText(times.ended - *times.began) + " (" +
         LocalTimeText(*times.began) + " to " + LocalTimeText(times.ended) +
         ")";
}

RunLog::RunLog(const std::string& folder,
               std::chrono::system_clock::time_point start,
               const RunLogHead& head) {
  CreateFolders(folder);
  std::vector<std::string> logs = RunLogsIn(folder);
  const std::set<std::string> taken(logs.begin(), logs.end());
  const std::string stem = FormatTime(start, "%Y-%m-%d %H-%M-%S");
  std::string name = stem + std::string(kLogExtension);
  // With "<stem>.log" and "<stem>-2.log" listed, n stops at 3 and the log becomes "<stem>-3.log".
  for (int n = 2; taken.count(name) != 0; ++n) {
    name = stem + "-" + std::to_string(n) + std::string(kLogExtension);
  }
  path_ = folder + name;
  // Cleared so that the error text cannot come from an earlier call's errno. The open comes before
  // the removal below, so a Run whose log cannot be created removes no old one.
  errno = 0;
  file_ = std::fopen(path_.c_str(), "ab");
  if (!file_) throw EFCreateError(path_, SystemErrorText(errno));
  logs.push_back(name);
  // The new log is the newest: the oldest go until kKeptRunLogs are left.
  for (size_t i = 0; i + kKeptRunLogs < logs.size(); ++i) {
    // With 100 older logs the list holds 101 names: 0 + 100 < 101 removes the first, and 1 + 100 <
    // 101 ends the loop. Adding on the left avoids the unsigned wrap that a subtraction would give
    // for a short list. The new name is last and is not reached.
    RemoveFile(folder + logs[i]);
  }
  WriteLine("started\t" + LocalTimeText(start));
  WriteLine("template\t" + head.template_name);
  WriteLine("output folder\t" + head.output_dir);
  WriteLine("encoders\t" + std::to_string(head.encoders));
  WriteLine("priority\t" + std::string(PriorityName(head.priority)));
}

RunLog::~RunLog() {
  if (file_) std::fclose(file_);
}

void RunLog::Job(const JobOutcome& outcome, const JobTimes& times) {
  // A failed job's line has one more column than the others, the reason, which stands before the
  // times.
  std::string line = OutcomeLine(outcome) + '\t';
  line += times.began ? "began " + LocalTimeText(*times.began) : "never begun";
  line += "\tended " + LocalTimeText(times.ended);
  line += '\t' + WithoutControls(times.command_line);
  WriteLine(line);
}

void RunLog::End(size_t made, size_t total,
                 std::chrono::system_clock::time_point at) {
  WriteLine(std::to_string(made) + " of " + std::to_string(total) +
            " outputs made");
  WriteLine("ended\t" + LocalTimeText(at));
}

void RunLog::WriteLine(const std::string& line) {
  const std::string bytes = line + "\n";
  // The flush hands each line to the system instead of leaving it in the stream's buffer. Once
  // set, failed_ stays set, even if later lines succeed.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
      std::fflush(file_) != 0) {
    failed_ = true;
  }
}

std::string LastRunLog(const std::string& folder) {
  const std::vector<std::string> logs = RunLogsIn(folder);
  return logs.empty() ? std::string() : folder + logs.back();
}

}  // namespace zantor

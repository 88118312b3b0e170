#include "core/run_session.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <utility>

#include "base/file_io.h"
#include "base/file_status.h"
#include "base/text.h"
#include "core/job_parts.h"
#include "core/locations.h"

namespace zantor {
namespace {

constexpr std::string_view kPartsFolderName = "temp-jobs";
static_assert(kWorkFileName == "temp.jobs",
              "LeaseWorkFiles names the work files after the first one");

// Removes the files that an earlier Run left in `folder`.
void EmptyFolder(const std::string& folder) {
  std::vector<std::string> files;
  ListFolder(folder, [&files](const FolderEntry& entry) {
    if (!entry.is_folder && !entry.may_open_as_folder) {
      files.push_back(entry.name);
    }
  });
  for (const std::string& name : files) RemoveFile(folder + name);
}

}  // namespace

WorkFiles WorkFilesIn(std::string_view app_dir) {
  return WorkFiles{
      std::string(app_dir) + std::string(kWorkFileName),
      std::string(app_dir) + std::string(kPartsFolderName) + kPathDelim,
      nullptr};
}

WorkFiles LeaseWorkFiles(std::string_view app_dir) {
  for (int k = 1;; ++k) {
    // "temp", then "temp2", "temp3", ...
    const std::string stem = "temp" + (k == 1 ? std::string() : IntToStr(k));
    const std::string base = std::string(app_dir) + stem;
    std::optional<FileLock> lock = FileLock::TryLock(base + ".lock");
    if (!lock) continue;
    return WorkFiles{base + ".jobs", base + "-jobs" + kPathDelim,
                     std::make_shared<FileLock>(std::move(*lock))};
  }
}

bool IsErrorBox(const DesktopWindow& window) {
  return window.dialog &&
         (Pos("Error", window.title) > 0 || Pos("error", window.title) > 0);
}

std::optional<int> TitlePercent(std::string_view title) {
  size_t digits = 0;
  while (digits < title.size() && digits < 4 && title[digits] >= '0' &&
         title[digits] <= '9') {
    ++digits;
  }
  if (digits == 0 || digits > 3) return std::nullopt;
  if (title.substr(digits, 3) != "% [") return std::nullopt;
  const int percent = std::atoi(std::string(title.substr(0, digits)).c_str());
  if (percent > 100) return std::nullopt;
  return percent;
}

RunSession::RunSession(Launcher& launcher, WindowTitles& windows,
                       EncoderSettings settings, WorkFiles files)
    : launcher_(launcher),
      windows_(windows),
      settings_(std::move(settings)),
      files_(std::move(files)) {}

std::vector<std::string> RunSession::Start(
    const JobListInputs& inputs, const std::string& job_dir,
    const EncoderText& text, std::chrono::system_clock::time_point start) {
  MakeJobList(files_.list, job_dir, inputs, regexp_, text);
  record_ = RecordRun(inputs, start);
  if (IsFolder(files_.parts)) EmptyFolder(files_.parts);
  CreateOutputFolders(inputs, record_, settings_.host, settings_.wine_prefix);
  record_.start = std::min(record_.start, OutputFoldersNow());
  inputs_ = inputs;
  job_dir_ = job_dir;
  text_ = text;
  outcomes_.assign(record_.jobs.size(), std::nullopt);
  number_width_ = JobNumberWidth(record_);
  if (record_.jobs.empty()) return {};
  const Range all{0, record_.jobs.size()};
  if (settings_.encoders <= 1) {
    // The first start raises: a Run that cannot start is no Run.
    StartEncoder(all, true);
  } else {
    StartEncoder({0, 1}, false);
    if (all.second > 1) waiting_.push_back({1, all.second});
    RunReport report;
    StartWaiting(report);
  }
  return std::exchange(started_, {});
}

std::chrono::system_clock::time_point RunSession::OutputFoldersNow() const {
  // An output counts as the Run's when the file system that holds it
  // stamps it after the Run's start, and a file server's clock may lag
  // this machine's: the start is the earliest that the output folders'
  // own clocks tell. A few folders are asked; the jobs of one folder
  // follow one another.
  constexpr size_t kFoldersAsked = 8;
  std::chrono::system_clock::time_point earliest = record_.start;
  std::vector<std::string> asked;
  for (const RunJob& job : record_.jobs) {
    if (asked.size() == kFoldersAsked) break;
    const std::optional<std::string> file =
        OutputFile(job.output_name, settings_.host, settings_.wine_prefix);
    if (!file) continue;
    const size_t separator = settings_.host == EncoderHost::kWindows
                                 ? file->find_last_of("\\/")
                                 : file->rfind('/');
    if (separator == std::string::npos) continue;
    std::string folder = file->substr(0, separator + 1);
    if (std::find(asked.begin(), asked.end(), folder) != asked.end()) continue;
    if (const auto now = FileSystemNow(folder))
      earliest = std::min(earliest, *now);
    asked.push_back(std::move(folder));
  }
  return earliest;
}

std::string RunSession::StartEncoder(Range jobs, bool whole) {
  std::string file = files_.list;
  if (!whole) {
    CreateFolders(files_.parts);
    file = PartFile(jobs);
    MakeJobList(file, job_dir_,
                PartInputs(inputs_, record_, jobs.first, jobs.second), regexp_,
                *text_);
  }
  // On Windows the encoder gets its list by a name its code page holds.
  if (settings_.host == EncoderHost::kWindows) file = text_->OpenableName(file);
  std::string command_line =
      whole ? EncoderCommandLine(settings_.vdmdir, file, settings_.host,
                                 settings_.program)
            : PartCommandLine(settings_.vdmdir, file, settings_.host,
                              settings_.program);
  const Launcher::ProcessId process = launcher_.Start(
      command_line,
      settings_.encoders > 1 ? StartShow::kMinimized : StartShow::kNormal);
  RunRecord part{record_.start, {}};
  part.jobs.assign(record_.jobs.begin() + static_cast<ptrdiff_t>(jobs.first),
                   record_.jobs.begin() + static_cast<ptrdiff_t>(jobs.second));
  encoders_.emplace_back(
      process, jobs.first,
      OutputWatch(std::move(part), settings_.host, settings_.wine_prefix));
  started_.push_back(command_line);
  return command_line;
}

std::string RunSession::PartFile(Range jobs) const {
  return files_.parts +
         PartFileName(record_, jobs.first, jobs.second, number_width_);
}

void RunSession::StartWaiting(RunReport& report) {
  const size_t slots = static_cast<size_t>(std::max(settings_.encoders, 1));
  while (!stop_starting_ && encoders_.size() < slots && !waiting_.empty()) {
    Range jobs = waiting_.front();
    waiting_.pop_front();
    // Several encoders take one job each; one takes all that wait.
    if (slots > 1 && jobs.second - jobs.first > 1) {
      waiting_.push_front({jobs.first + 1, jobs.second});
      jobs.second = jobs.first + 1;
    }
    try {
      StartEncoder(jobs, false);
    } catch (const std::exception& error) {
      FailRange(jobs, error.what(), report);
    }
  }
  if (encoders_.empty() && stop_starting_) SettleLeftOver(report);
}

RunReport RunSession::Poll(Clock::time_point now) {
  (void)now;
  RunReport report;
  CollectEnded(report);
  StartWaiting(report);
  return Report(std::move(report));
}

RunReport RunSession::Tick(const std::vector<DesktopWindow>& windows,
                           Clock::time_point now) {
  RunReport report;
  CollectEnded(report);
  LookAtWindows(windows, now);
  for (Encoder& encoder : encoders_) {
    if (encoder.failed) continue;
    encoder.watch.Look();
    TakeSettled(encoder, report);
  }
  for (Encoder& encoder : encoders_) {
    if (encoder.box_answered && !encoder.ended_by_us &&
        now - *encoder.box_answered >= kBoxGrace) {
      launcher_.End(encoder.process);
      encoder.ended_by_us = true;
    }
  }
  StartWaiting(report);
  return Report(std::move(report));
}

void RunSession::LookAtWindows(const std::vector<DesktopWindow>& windows,
                               Clock::time_point now) {
  for (const DesktopWindow& window : windows) {
    if (window.process == 0) continue;
    const auto encoder =
        std::find_if(encoders_.begin(), encoders_.end(),
                     [&window](const Encoder& candidate) {
                       return candidate.process == window.process;
                     });
    if (encoder == encoders_.end()) continue;
    if (IsErrorBox(window)) {
      if (!encoder->failed) {
        if (std::optional<size_t> place = JobAtWork(*encoder)) {
          std::string text = windows_.DialogText(window.id);
          encoder->failed = place;
          encoder->reason = text.empty() ? window.title : std::move(text);
        }
      }
      windows_.CloseDialog(window.id);
      if (!encoder->box_answered) encoder->box_answered = now;
      continue;
    }
    if (window.dialog) continue;
    if (std::optional<int> percent = TitlePercent(window.title)) {
      encoder->percent = percent;
    } else if (Pos(settings_.title_word, window.title) > 0) {
      encoder->percent.reset();
    }
    // Several encoders' windows would cover the desktop; where the start
    // could not ask for them minimized, the window manager is asked.
    if (settings_.encoders > 1 && !encoder->minimized &&
        Pos(settings_.title_word, window.title) > 0) {
      windows_.Minimize(window.id);
      encoder->minimized = true;
    }
  }
}

std::optional<size_t> RunSession::JobAtWork(const Encoder& encoder) const {
  // The encoder runs its jobs in order: the first whose output is not
  // complete is the one it stopped at.
  for (size_t place = encoder.first + encoder.watch.settled().size();
       place < encoder.end(); ++place) {
    if (!Check(place).made()) {
      return place;
    }
  }
  return std::nullopt;
}

void RunSession::CollectEnded(RunReport& report) {
  for (size_t k = 0; k < encoders_.size();) {
    if (launcher_.IsRunning(encoders_[k].process)) {
      ++k;
      continue;
    }
    Encoder encoder = std::move(encoders_[k]);
    encoders_.erase(encoders_.begin() + static_cast<ptrdiff_t>(k));
    Settle(encoder, report);
  }
}

void RunSession::Settle(Encoder& encoder, RunReport& report) {
  if (encoder.failed) {
    FailAt(encoder, *encoder.failed, encoder.reason, report);
    return;
  }
  const std::optional<ProcessEnd> end = launcher_.EndOf(encoder.process);
  const bool broke_off =
      encoder.ended_by_us || (end && (end->crashed || end->status != 0));
  if (broke_off) {
    if (std::optional<size_t> place = JobAtWork(encoder)) {
      FailAt(
          encoder, *place,
          std::string(encoder.ended_by_us ? kStopped : kEndedWithoutFinishing),
          report);
      return;
    }
  }
  encoder.watch.Finish();
  TakeSettled(encoder, report);
}

void RunSession::FailAt(Encoder& encoder, size_t place,
                        const std::string& reason, RunReport& report) {
  encoder.watch.SettleBefore(place - encoder.first);
  TakeSettled(encoder, report);
  SetOutcome(place, Failed(place, reason), report);
  // The jobs after it had no turn: they wait for the next encoder, ahead
  // of every other job.
  if (place + 1 < encoder.end())
    waiting_.push_front({place + 1, encoder.end()});
}

void RunSession::TakeSettled(Encoder& encoder, RunReport& report) {
  const std::vector<JobOutcome>& settled = encoder.watch.settled();
  for (; encoder.taken < settled.size(); ++encoder.taken) {
    SetOutcome(encoder.first + encoder.taken, settled[encoder.taken], report);
  }
}

void RunSession::SetOutcome(size_t place, JobOutcome outcome,
                            RunReport& report) {
  if (outcomes_[place]) return;
  if (outcome.made()) ++made_;
  ++settled_;
  outcomes_[place] = std::move(outcome);
  report.settled.push_back(place);
}

void RunSession::FailRange(Range jobs, const std::string& reason,
                           RunReport& report) {
  for (size_t place = jobs.first; place < jobs.second; ++place) {
    SetOutcome(place, Failed(place, reason), report);
  }
}

JobOutcome RunSession::Check(size_t place) const {
  return CheckOutput(record_.jobs[place], record_.start, settings_.host,
                     settings_.wine_prefix);
}

JobOutcome RunSession::Failed(size_t place, const std::string& reason) const {
  JobOutcome outcome = Check(place);
  outcome.state = OutputState::kFailed;
  outcome.reason = reason;
  return outcome;
}

void RunSession::SettleLeftOver(RunReport& report) {
  // Jobs that never started: what their outputs are, as after any Run.
  for (const Range& jobs : waiting_) {
    for (size_t place = jobs.first; place < jobs.second; ++place) {
      SetOutcome(place, Check(place), report);
    }
  }
  waiting_.clear();
}

void RunSession::StopStarting() { stop_starting_ = true; }

void RunSession::StopEncoders() {
  stop_starting_ = true;
  for (Encoder& encoder : encoders_) {
    if (encoder.ended_by_us) continue;
    launcher_.End(encoder.process);
    encoder.ended_by_us = true;
    if (!encoder.failed) {
      encoder.failed = JobAtWork(encoder);
      encoder.reason = std::string(kStopped);
    }
  }
}

bool RunSession::busy() const {
  return !encoders_.empty() || (!stop_starting_ && !waiting_.empty());
}

std::vector<size_t> RunSession::working() const {
  std::vector<size_t> places;
  for (const Encoder& encoder : encoders_) {
    if (encoder.failed) continue;
    if (const std::optional<size_t> working = encoder.watch.working()) {
      places.push_back(encoder.first + *working);
    }
  }
  std::sort(places.begin(), places.end());
  return places;
}

RunReport RunSession::Report(RunReport report) {
  report.busy = busy();
  report.started = std::exchange(started_, {});
  report.working = working();
  if (!report.working.empty()) {
    for (const Encoder& encoder : encoders_) {
      if (encoder.first <= report.working.front() &&
          report.working.front() < encoder.end()) {
        report.percent = encoder.percent;
      }
    }
  }
  return report;
}

}  // namespace zantor

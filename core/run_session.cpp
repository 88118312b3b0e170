/*
 * Takes a list of jobs through external encoder processes, one process for one job, and decides
 * how each job came out. Start writes the lists, makes the output folders and fills the first
 * slots. After that the Run moves on when the caller looks: Poll and Tick settle the jobs of ended
 * encoders, then give the free slots to waiting jobs. next_ walks through the jobs once, and a
 * job's place indexes record_.jobs, outcomes_ and command_lines_ alike.
 */
#include "core/run_session.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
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
  // The names are gathered first, so that the folder is not changed while it is being listed.
  // Subfolders, and entries that might open as one, stay.
  std::vector<std::string> files;
  ListFolder(folder, [&files](const FolderEntry& entry) {
    if (!entry.is_folder && !entry.may_open_as_folder) {
      files.push_back(entry.name);
    }
  });
  for (const std::string& name : files) RemoveFile(folder + name);
}

// Writes the list of one job for its encoder. Not made durable: it is read
// by the encoder started next and made anew by every Run.
void WritePart(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw EFCreateError(path, SystemErrorText(errno));
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first in the test so that it runs after a short write too; it can fail itself,
  // as it flushes the buffered bytes.
  if (std::fclose(file) != 0 || !written)
    throw EInOutError("Cannot write file \"" + path + "\".");
}

StartPriority PriorityOfStart(EncoderPriority priority) {
  switch (priority) {
    case EncoderPriority::kBelow:
      return StartPriority::kBelow;
    case EncoderPriority::kIdle:
      return StartPriority::kIdle;
    case EncoderPriority::kNormal:
      break;
  }
  return StartPriority::kNormal;
}

}  // namespace

WorkFiles WorkFilesIn(std::string_view app_dir) {
  return WorkFiles{
      std::string(app_dir) + std::string(kWorkFileName),
      std::string(app_dir) + std::string(kPartsFolderName) + kPathDelim,
      nullptr};
}

WorkFiles LeaseWorkFiles(std::string_view app_dir) {
  // No upper bound: the loop ends with the first lock it gets or with an exception. With temp.lock
  // held elsewhere, k = 2 gives temp2.lock, temp2.jobs and the folder temp2-jobs.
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

namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() &&
         text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

bool IsErrorBox(const DesktopWindow& window) {
  if (!window.dialog || !window.message_box) return false;
  // Wine's crash dialog, shown by the debugger it starts for the encoder.
  constexpr std::string_view kCrashTitle = "Program Error";
  // Decided here either way, so the two titles tested below count for the encoder's own windows
  // alone.
  if (window.started_in_turn) return EndsWith(window.title, kCrashTitle);
  // "<program> Error": a name before it; "Error" alone names no program.
  constexpr std::string_view kError = " Error";
  if (EndsWith(window.title, kError) && window.title.size() > kError.size())
    return true;
  return EndsWith(window.title, "Sylia script error");
}

std::optional<int> TitlePercent(std::string_view title) {
  // Up to four digits are counted, so that a fourth is noticed and refused below. "47% [a.mpg]"
  // gives digits = 2, the three bytes from there are "% [", and the result is 47.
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

// The launcher and the windows are held by reference and must outlive the session.
RunSession::RunSession(Launcher& launcher, WindowTitles& windows,
                       EncoderSettings settings, WorkFiles files)
    : launcher_(launcher),
      windows_(windows),
      settings_(std::move(settings)),
      files_(std::move(files)) {}

// For one call per session: next_, settled_ and made_ are not set back here. When MakeJobList
// raises, the parts folder has not been emptied yet.
std::vector<std::string> RunSession::Start(
    const JobListInputs& inputs, const std::string& job_dir,
    const EncoderText& text, std::chrono::system_clock::time_point start) {
  MakeJobList(files_.list, job_dir, inputs, regexp_, text, {}, &written_);
  record_ = RecordRun(inputs, start);
  if (IsFolder(files_.parts)) EmptyFolder(files_.parts);
  CreateOutputFolders(inputs, record_, settings_.host, settings_.wine_prefix);
  // Asked once the output folders have been made. The start can move back but not forward, and
  // Check measures the outputs against this moved start.
  record_.start = std::min(record_.start, OutputFoldersNow());
  text_ = text;
  outcomes_.assign(record_.jobs.size(), std::nullopt);
  command_lines_.assign(record_.jobs.size(), std::string());
  number_width_ = JobNumberWidth(record_);
  if (record_.jobs.empty()) return {};
  // The first start raises: a Run that cannot start is no Run.
  StartEncoder(next_++);
  RunReport report;
  // Fills the slots that are left. A start that fails here does not raise: its job is settled, and
  // its place waits in settled_since_report_ for the next Report.
  StartWaiting(report);
  settled_since_report_ = std::move(report.settled);
  // The caller has them from here: command_line() tells their jobs.
  begun_.clear();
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

// The session's lists change only after launcher_.Start has returned, so a start that raises
// leaves no encoder, command line or begun place behind, and the caller may go on with another
// job.
void RunSession::StartEncoder(size_t place) {
  CreateFolders(files_.parts);
  std::string file =
      files_.parts + PartFileName(record_, place, place + 1, number_width_);
  WritePart(file, OneJobList(written_, place, record_.jobs[place].number));
  // On Windows the encoder gets its list by a name its code page holds.
  if (settings_.host == EncoderHost::kWindows) file = text_->OpenableName(file);
  std::string command_line = PartCommandLine(settings_.vdmdir, file,
                                             settings_.host, settings_.program);
  const Launcher::ProcessId process = launcher_.Start(
      command_line,
      settings_.encoders > 1 ? StartShow::kMinimized : StartShow::kNormal,
      files_.lock.get(), PriorityOfStart(settings_.priority));
  encoders_.emplace_back(process, place);
  command_lines_[place] = command_line;
  started_.push_back(std::move(command_line));
  begun_.push_back(place);
}

void RunSession::StartWaiting(RunReport& report) {
  // At least one slot, as 0 would start nothing and a negative number would become a huge size_t.
  const size_t slots = static_cast<size_t>(std::max(settings_.encoders, 1));
  while (!stop_starting_ && !paused() && encoders_.size() < slots &&
         next_ < record_.jobs.size()) {
    // next_ moves on before the try, so a job whose start failed is not tried again. It took no
    // slot, and the loop goes on with the next job.
    const size_t place = next_++;
    try {
      StartEncoder(place);
    } catch (const std::exception& error) {
      SetOutcome(place, Failed(place, error.what()), report);
    }
  }
  // Poll and Tick come here after CollectEnded, so the jobs left over are settled in the same
  // report as the last encoder's job.
  if (encoders_.empty() && stop_starting_) SettleNeverBegun(report);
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
  // With a box answered at 100 s, the first Tick at 115 s or later ends the encoder. It keeps its
  // slot until CollectEnded finds the process gone; ended_by_us prevents a second End.
  for (Encoder& encoder : encoders_) {
    if (encoder.box_answered && !encoder.ended_by_us && !paused() &&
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
      // The first box gives the reason: later ones are closed too but change neither the reason
      // nor the start of the grace. The text is read before CloseDialog, while the box is still
      // there.
      if (!encoder->box) {
        std::string text = windows_.DialogText(window.id);
        encoder->box = text.empty() ? window.title : std::move(text);
      }
      windows_.CloseDialog(window.id);
      // Seen while paused: the grace runs from the pause, which Resume
      // moves on.
      if (!encoder->box_answered)
        encoder->box_answered = paused() ? *paused_at_ : now;
      continue;
    }
    // Any other dialog (the status window, a codec's) is left alone.
    if (window.dialog) continue;
    // A percentage counts even without the title word. A title with the word but no percentage
    // clears the old value; a title with neither leaves it.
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

void RunSession::CollectEnded(RunReport& report) {
  // k moves on only past a running encoder, as erase slides the next one into its place: when A of
  // A, B, C has ended, B is looked at with k still 0.
  for (size_t k = 0; k < encoders_.size();) {
    if (launcher_.IsRunning(encoders_[k].process)) {
      ++k;
      continue;
    }
    const Encoder encoder = std::move(encoders_[k]);
    encoders_.erase(encoders_.begin() + static_cast<ptrdiff_t>(k));
    SetOutcome(encoder.place, Outcome(encoder), report);
  }
}

// The order decides the reason: a box's text wins over kStopped, even when the encoder was ended
// after its grace, and both win over the exit status. Where EndOf tells nothing, the output alone
// decides.
JobOutcome RunSession::Outcome(const Encoder& encoder) {
  if (encoder.box) return Failed(encoder.place, *encoder.box);
  if (encoder.ended_by_us) return Failed(encoder.place, std::string(kStopped));
  const std::optional<ProcessEnd> end = launcher_.EndOf(encoder.process);
  if (end && (end->crashed || end->status != 0))
    return Failed(encoder.place, std::string(kEndedWithoutFinishing));
  return Check(encoder.place);
}

void RunSession::SetOutcome(size_t place, JobOutcome outcome,
                            RunReport& report) {
  // The first outcome stands, so settled_ and made_ count a job once.
  if (outcomes_[place]) return;
  if (outcome.made()) ++made_;
  ++settled_;
  outcomes_[place] = std::move(outcome);
  report.settled.push_back(place);
}

JobOutcome RunSession::Check(size_t place) const {
  return CheckOutput(record_.jobs[place], record_.start, settings_.host,
                     settings_.wine_prefix);
}

JobOutcome RunSession::Failed(size_t place, const std::string& reason) const {
  // The output is checked all the same, so that whatever else CheckOutput tells is kept; state and
  // reason are then overwritten.
  JobOutcome outcome = Check(place);
  outcome.state = OutputState::kFailed;
  outcome.reason = reason;
  return outcome;
}

void RunSession::SettleNeverBegun(RunReport& report) {
  // What their outputs are, as after any Run.
  for (; next_ < record_.jobs.size(); ++next_) {
    SetOutcome(next_, Check(next_), report);
  }
}

void RunSession::StopStarting() {
  Resume();
  stop_starting_ = true;
}

void RunSession::StopEncoders() {
  stop_starting_ = true;
  // Ended as they are: a suspended process is ended too.
  paused_at_.reset();
  for (Encoder& encoder : encoders_) {
    if (encoder.ended_by_us) continue;
    launcher_.End(encoder.process);
    encoder.ended_by_us = true;
  }
}

void RunSession::Pause(Clock::time_point now) {
  // A second pause would overwrite paused_at_ and lose the time paused so far.
  if (paused() || !busy()) return;
  paused_at_ = now;
  for (const Encoder& encoder : encoders_) {
    if (!encoder.ended_by_us) launcher_.Suspend(encoder.process);
  }
}

void RunSession::Resume(Clock::time_point now) {
  if (!paused()) return;
  const Clock::duration paused_for = now - *paused_at_;
  paused_at_.reset();
  // Say a box was answered at 100 s, the pause came at 105 s and Resume at 165 s: the 60 s move
  // the answer to 160 s, so 5 s of the grace are used, as at the pause.
  for (Encoder& encoder : encoders_) {
    // The grace of a box is the encoder's own running time.
    if (encoder.box_answered) *encoder.box_answered += paused_for;
    if (!encoder.ended_by_us) launcher_.Resume(encoder.process);
  }
}

bool RunSession::busy() const {
  return !encoders_.empty() || (!stop_starting_ && next_ < record_.jobs.size());
}

std::vector<size_t> RunSession::working() const {
  std::vector<size_t> places;
  for (const Encoder& encoder : encoders_) {
    // A job whose failure is already certain is left out, though its process may still hold a
    // slot.
    if (!encoder.box && !encoder.ended_by_us) places.push_back(encoder.place);
  }
  std::sort(places.begin(), places.end());
  return places;
}

RunReport RunSession::Report(RunReport report) {
  // These settled in Start, before anything in this look, so they go in front.
  if (!settled_since_report_.empty()) {
    report.settled.insert(report.settled.begin(), settled_since_report_.begin(),
                          settled_since_report_.end());
    settled_since_report_.clear();
  }
  report.busy = busy();
  report.started = std::exchange(started_, {});
  report.begun = std::exchange(begun_, {});
  report.working = working();
  for (const Encoder& encoder : encoders_) {
    if (!report.working.empty() && encoder.place == report.working.front())
      report.percent = encoder.percent;
  }
  return report;
}

}  // namespace zantor

#include "ui/window_run.h"

#include <QByteArray>
#include <QFile>
#include <QStatusBar>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <utility>

#include "base/text.h"
#include "base/wine_paths.h"
#include "core/command_rules.h"
#include "core/encoder_settings.h"
#include "core/run_log.h"
#include "ui/desktop_notice.h"
#include "ui/input_list.h"
#include "ui/taskbar_progress.h"

namespace zantor::ui {
namespace {

// How long closing the window waits for the encoders it ended to be gone,
// so that the log records their jobs.
constexpr auto kClosingWait = std::chrono::seconds(3);

QString Local(const std::string& text) {
  return QString::fromLocal8Bit(
      QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// What the system is told keeps it awake.
std::string AwakeReason(size_t jobs) {
  return "zantor runs a batch of " + std::to_string(jobs) + " job" +
         (jobs == 1 ? "" : "s");
}

}  // namespace

WindowRun::WindowRun(Window window, Services services, std::string log_folder,
                     HandlerGuard guard)
    : window_(std::move(window)),
      services_(services),
      log_folder_(std::move(log_folder)),
      guard_(std::move(guard)),
      watch_(services.launcher, services.window_titles) {
  progress_ = std::make_unique<RunProgress>(
      window_.list, window_.status_bar, window_.window->style(),
      MakeTaskbarProgress(window_.window));
  controls_ = std::make_unique<RunControls>(
      window_.area, services_.power,
      RunControls::Actions{[this] { watch_.StopStarting(); },
                           [this] { watch_.StopEncoders(); },
                           [this] { watch_.Pause(); },
                           [this] { watch_.Resume(); }, window_.show_status},
      [this] { window_.window->close(); }, guard_);
  // The marks belong to the list as a Run found it. The progress is the
  // context: the connection goes with it.
  guard_.Connect(window_.list, &InputList::Changed, progress_.get(),
                 [this] { progress_->Clear(); });
}

WindowRun::~WindowRun() = default;

void WindowRun::Start(const JobListInputs& given, const Locations& locations,
                      const TStringList& settings, int encoders) {
  std::optional<JobListInputs> inputs = JobsToRun(given);
  if (!inputs) return;
  // A Run during a watch writes none of the outputs that the running
  // batch will still write.
  if (const std::optional<std::string> busy =
          BusyOutputCheck(*inputs, watch_, kBuildHost)) {
    services_.dialogs.ShowCheckMessage(window_.window, Local(*busy));
    return;
  }
  EncoderSettings encoder =
      ReadEncoderSettings(settings, kBuildHost, WinePrefix(), encoders);
  encoder.priority = controls_->priority();
  const auto start = std::chrono::system_clock::now();
  const std::vector<std::string> started =
      StartRun(*inputs, locations, settings, encoder, watch_);
  sound_ = CompletionSoundPath(locations.app_dir, settings);
  // A watch in progress keeps its schedule and covers this run too; a start
  // that failed raised above and starts no watch of its own.
  if (!window_.timer->isActive()) window_.timer->start();
  if (!window_.poll->isActive()) window_.poll->start();
  const RunSession& session = *watch_.sessions().back();
  // A Run that joins a paused watch waits with it.
  if (controls_->state() == RunControls::State::kPaused) watch_.Pause();
  Journal(session, start, *inputs, encoder);

  // Each job's item: the jobs keep their numbers, counted from the start
  // number, when some are left out.
  const int64_t first = StrToInt(inputs->start_number);
  std::vector<size_t> places;
  for (const RunJob& job : session.record().jobs) {
    places.push_back(static_cast<size_t>(job.number - first));
  }
  progress_->Follow(&session, window_.list->Names(), std::move(places),
                    [this, followed = &session](size_t place) {
                      return TimesOf(followed, place);
                    });
  const std::optional<QString> note =
      controls_->Started(encoder.keep_awake, AwakeReason(session.total()));
  if (!started.empty()) window_.show_status(Local(started.back()));
  // What the Run goes on without is said once, after the command line.
  QStringList notes;
  if (note) notes << *note;
  if (!log_note_.isEmpty()) notes << log_note_;
  log_note_.clear();
  if (!notes.isEmpty()) window_.show_status(notes.join(QStringLiteral("; ")));
}

std::optional<JobListInputs> WindowRun::JobsToRun(const JobListInputs& inputs) {
  const std::vector<bool> complete =
      CompleteOutputs(inputs, kBuildHost, WinePrefix());
  const auto count = std::count(complete.begin(), complete.end(), true);
  if (count == 0) return inputs;
  const QString question =
      QStringLiteral(
          "%1 of %2 outputs already exist as complete files. Run "
          "only the other jobs?")
          .arg(count)
          .arg(complete.size());
  switch (services_.dialogs.AskYesNoCancel(window_.window, question)) {
    case Dialogs::Answer::kYes:
      if (static_cast<size_t>(count) == complete.size()) return std::nullopt;
      return LeaveOut(inputs, complete);
    case Dialogs::Answer::kNo:
      return inputs;
    case Dialogs::Answer::kCancel:
      break;
  }
  return std::nullopt;
}

void WindowRun::Journal(const RunSession& session,
                        std::chrono::system_clock::time_point start,
                        const JobListInputs& inputs,
                        const EncoderSettings& encoder) {
  auto journal = std::make_unique<RunJournal>(
      session, start, LogHead(inputs, encoder), log_folder_);
  if (journal->log()) {
    last_log_ = journal->log()->path();
  } else if (!journal->log_error().empty()) {
    // The Run goes on without its log.
    log_note_ = QStringLiteral("no log: ") + Local(journal->log_error());
  }
  journals_.push_back(Journaled{&session, std::move(journal)});
}

void WindowRun::Take(const std::vector<RunWatch::Look>& looks) {
  const auto now = std::chrono::system_clock::now();
  for (const RunWatch::Look& look : looks) {
    for (Journaled& journaled : journals_) {
      if (journaled.session == look.session) {
        journaled.journal->Take(look.report, now);
      }
    }
  }
}

const JobTimes* WindowRun::TimesOf(const RunSession* session,
                                   size_t place) const {
  for (const Journaled& journaled : journals_) {
    if (journaled.session == session) return &journaled.journal->times(place);
  }
  return nullptr;
}

void WindowRun::Tick() {
  const std::vector<RunWatch::Look> looks =
      watch_.Tick(RunSession::Clock::now());
  Take(looks);
  if (watch_.busy()) {
    ShowLooks(looks);
    progress_->Show(looks, window_.list->Names());
    return;
  }
  Finish(looks);
}

void WindowRun::Poll() {
  const std::vector<RunWatch::Look> looks =
      watch_.Poll(RunSession::Clock::now());
  bool changed = false;
  for (const RunWatch::Look& look : looks) {
    changed =
        changed || !look.report.started.empty() || !look.report.settled.empty();
  }
  if (!changed) return;
  Take(looks);
  for (const RunWatch::Look& look : looks) {
    if (!look.report.started.empty()) {
      window_.show_status(Local(look.report.started.back()));
    }
  }
  progress_->Show(looks, window_.list->Names());
  // The last encoder has ended: the full look comes at once.
  const auto& sessions = watch_.sessions();
  if (std::none_of(sessions.begin(), sessions.end(),
                   [](const auto& session) { return session->busy(); })) {
    Tick();
  }
}

void WindowRun::ShowLooks(const std::vector<RunWatch::Look>& looks) {
  // A paused or stopping Run says so at every look.
  QString text = controls_->StateText().value_or(Latin1(kWaitText));
  for (const RunWatch::Look& look : looks) {
    if (!look.report.started.empty()) {
      text = Local(look.report.started.back());
    }
  }
  window_.show_status(text);
}

void WindowRun::Finish(const std::vector<RunWatch::Look>& looks) {
  window_.timer->stop();
  window_.poll->stop();
  const auto now = std::chrono::system_clock::now();
  for (Journaled& journaled : journals_) journaled.journal->End(now);
  window_.show_status(Latin1(kCompleteText));
  services_.sound_player.PlayAsync(sound_);
  const auto [made, total] = progress_->Finish(looks, window_.list->Names());
  journals_.clear();
  watch_.Forget();
  if (total > 0) AnnounceEnd(window_.window, made, total);
  // After the end's sound and notice.
  controls_->Ended(window_.window);
}

bool WindowRun::MayClose() {
  if (!window_.timer->isActive()) return true;
  if (!services_.dialogs.Confirm(window_.window,
                                 QString::fromLatin1(kCloseDuringRunQuestion)))
    return false;
  controls_->StopNowClick();
  // The encoders were ended with everything they started; the last looks
  // settle their jobs, so that the log tells what became of them.
  const auto until = std::chrono::steady_clock::now() + kClosingWait;
  for (;;) {
    const std::vector<RunWatch::Look> looks =
        watch_.Poll(RunSession::Clock::now());
    Take(looks);
    const auto& sessions = watch_.sessions();
    if (std::none_of(sessions.begin(), sessions.end(),
                     [](const auto& session) { return session->busy(); }) ||
        std::chrono::steady_clock::now() >= until) {
      break;
    }
    QThread::msleep(kPollIntervalMs);
  }
  window_.timer->stop();
  window_.poll->stop();
  const auto now = std::chrono::system_clock::now();
  for (Journaled& journaled : journals_) journaled.journal->End(now);
  controls_->Abandoned();
  return true;
}

void WindowRun::OpenLastLog() {
  const std::string last =
      LastRunLog(log_folder_.empty() ? RunLogFolder() : log_folder_);
  if (last.empty()) {
    services_.dialogs.ShowCheckMessage(window_.window,
                                       QString::fromLatin1(kNoRunLogText));
    return;
  }
  services_.dialogs.OpenFile(window_.window, Local(last));
}

}  // namespace zantor::ui

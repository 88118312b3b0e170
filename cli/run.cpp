#include "cli/run.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <ostream>
#include <thread>
#include <utility>

#include "base/bregexp.h"
#include "base/wine_paths.h"
#include "core/command_rules.h"
#include "core/encoder_settings.h"
#include "core/run_journal.h"
#include "core/run_log.h"
#include "core/run_watch.h"

namespace zantor::cli {
namespace {

// The longest completion sound the command line waits for.
constexpr int kSoundWaitMs = 10000;

}  // namespace

void PrintOutcome(const JobOutcome& outcome, std::ostream& out,
                  std::string_view state) {
  // The log's lines begin as these do.
  out << OutcomeLine(outcome, state) << '\n';
}

std::string KeepAwakeReason(size_t jobs) {
  return "zantor is running a batch of " + std::to_string(jobs) +
         (jobs == 1 ? " job" : " jobs");
}

std::string ProgressText(const RunSession& session,
                         std::optional<int> percent) {
  std::string text = std::to_string(session.settled()) + "/" +
                     std::to_string(session.total()) + " jobs, " +
                     std::to_string(session.made()) + " made";
  if (percent) text += " \u00b7 " + std::to_string(*percent) + "%";
  return text;
}

namespace {

// The progress line, drawn anew over the last one; an empty `text` wipes
// it.
void DrawProgress(const std::string& text, std::ostream& err) {
  err << "\r\x1b[K" << text << std::flush;
}

// What the loop of RunEncoder shows of the looks at its one session: the
// jobs' lines in job order (a job settled before an earlier one waits for
// it) and the command lines started.
class RunPrinter {
 public:
  RunPrinter(const RunSession& session, Io& io) : session_(session), io_(io) {}

  void Print(const std::vector<RunWatch::Look>& looks, RunJournal* journal) {
    for (const RunWatch::Look& look : looks) {
      if (journal && look.session == &session_) {
        journal->Take(look.report, std::chrono::system_clock::now());
      }
      if (!look.report.settled.empty()) PrintSettled();
      for (const std::string& line : look.report.started) {
        io_.out << line << '\n';
      }
      if (!look.report.working.empty()) percent_ = look.report.percent;
    }
    io_.out.flush();
  }
  std::optional<int> percent() const { return percent_; }

 private:
  void PrintSettled() {
    for (; printed_ < session_.total() && session_.outcome(printed_);
         ++printed_) {
      PrintOutcome(*session_.outcome(printed_), io_.out);
    }
  }

  const RunSession& session_;
  Io& io_;
  // The jobs before this place are printed.
  size_t printed_ = 0;
  std::optional<int> percent_;
};

}  // namespace

int RunEncoder(const JobListInputs& inputs, const Locations& locations,
               const TStringList& settings, const EncoderSettings& encoder,
               int interval_ms, RunServices& services, Io& io) {
  RunWatch watch(services.launcher, services.titles);
  std::vector<std::string> started;
  const auto start = std::chrono::system_clock::now();
  try {
    started = StartRun(inputs, locations, settings, encoder, watch);
  } catch (const EStartError& error) {
    io.err << error.what() << "\n";
    return kExitFailed;
  }
  for (const std::string& line : started) io.out << line << '\n';
  io.out.flush();
  const RunSession& session = *watch.sessions().front();
  std::optional<RunJournal> journal;
  if (!services.log_folder.empty()) {
    journal.emplace(session, start, LogHead(inputs, encoder),
                    services.log_folder);
    if (!journal->log_error().empty()) {
      io.err << "note: the Run goes on without its log: "
             << journal->log_error() << "\n";
    }
  }
  std::unique_ptr<AwakeLock> awake;
  if (encoder.keep_awake && services.power && session.busy()) {
    try {
      awake = services.power->KeepAwake(KeepAwakeReason(session.total()));
    } catch (const EPowerError& error) {
      io.err << "note: " << error.what()
             << "; the Run goes on, and the system may sleep\n";
    }
  }
  RunJournal* const log = journal ? &*journal : nullptr;
  RunPrinter printer(session, io);
  const int interrupts_before = services.interrupts();
  int interrupts_seen = 0;
  while (true) {
    // The encoders' processes are looked at often, so that the next job
    // starts as soon as one has ended; the desktop at every interval.
    for (int waited = 0; waited < interval_ms;) {
      const int step = std::min(kPollIntervalMs, interval_ms - waited);
      services.wait(step);
      waited += step;
      const int interrupts = services.interrupts() - interrupts_before;
      if (interrupts > interrupts_seen) {
        if (interrupts_seen == 0) {
          watch.StopStarting();
          io.err << "stopping: no further job starts; Ctrl-C again ends the "
                    "encoders at work\n";
        }
        if (interrupts >= 2) {
          watch.StopEncoders();
          io.err << "stopping: the encoders at work are ended\n";
        }
        interrupts_seen = interrupts;
      }
      // The step that ends the interval goes on to the full look.
      if (waited == interval_ms) break;
      printer.Print(watch.Poll(services.now()), log);
      // The last encoder has ended: the full look comes at once.
      if (!session.busy()) break;
    }
    const std::vector<RunWatch::Look> looks = watch.Tick(services.now());
    // Once the user has stopped the Run, its own encoders are all that is
    // waited for, whatever other windows' titles hold.
    const bool busy = interrupts_seen > 0 ? session.busy() : watch.busy();
    io.out << (busy ? kWaitText : kCompleteText) << '\n';
    printer.Print(looks, log);
    if (!busy) break;
    if (services.progress_line) {
      DrawProgress(ProgressText(session, printer.percent()), io.err);
    }
  }
  if (services.progress_line) DrawProgress("", io.err);
  // The Run is over: the system may sleep again.
  awake.reset();
  if (journal) journal->End(std::chrono::system_clock::now());
  services.sound.PlayAsync(CompletionSoundPath(locations.app_dir, settings));
  io.out << session.made() << " of " << session.total() << " outputs made"
         << std::endl;
  // The program ends next, which would cut the sound off.
  services.sound.WaitUntilPlayed(kSoundWaitMs);
  return session.made() == session.total() ? kExitOk : kExitOutputMissing;
}

void AddRun(CLI::App& app, Action& action) {
  auto options = std::make_shared<JobOptions>();
  auto interval_ms = std::make_shared<int>(kWatchIntervalMs);
  auto encoders = std::make_shared<std::string>();
  auto priority = std::make_shared<std::string>();
  CLI::App* command =
      app.add_subcommand("run",
                         "write the job list to the work file in the "
                         "program folder, start the encoder on each of its "
                         "jobs and wait until they have finished");
  AddJobOptions(*command, *options);
  command->add_option("--encoders", *encoders,
                      "how many encoders run at once, each on one job (1 to " +
                          std::to_string(kMaxEncoders) +
                          "; default: the setting encoders, else 1)");
  command->add_option("--priority", *priority,
                      "the priority the encoders run at: normal, below or "
                      "idle (default: the setting priority, else normal)");
  // For tests, which cannot wait three seconds a tick; hidden from --help.
  command->add_option("--interval-ms", *interval_ms)
      ->check(CLI::PositiveNumber)
      ->group("");
  command->callback([&action, options, interval_ms, encoders, priority] {
    action = [options, interval_ms, encoders, priority](Io& io) {
      if (int status = GatherJobInputs(*options, io); status != kExitOk) {
        return status;
      }
      if (!LeaveOutCompleteJobs(*options, io)) return kExitOk;
      Locations locations = ProgramLocations(ExecutablePath());
      const TStringList settings = LoadSettings(locations.app_dir);
      locations.job_dir = JobDirFor(options->job_dir);
      std::optional<int> encoders_given;
      if (!encoders->empty()) {
        encoders_given = ParseEncoders(*encoders, "--encoders");
      }
      std::optional<EncoderPriority> priority_given;
      if (!priority->empty()) {
        priority_given = ParsePriority(*priority, "--priority");
      }
      const EncoderSettings encoder = ReadEncoderSettings(
          settings, kBuildHost, WinePrefix(), encoders_given, priority_given);
      std::unique_ptr<Launcher> launcher = MakeSystemLauncher();
      std::unique_ptr<WindowTitles> titles = MakeSystemWindowTitles();
      std::unique_ptr<SoundPlayer> sound = MakeSystemSoundPlayer();
      std::unique_ptr<PowerRequests> power;
      if (encoder.keep_awake) power = MakeSystemPowerRequests();
      RunServices services{*launcher,
                           *titles,
                           *sound,
                           [](int milliseconds) {
                             std::this_thread::sleep_for(
                                 std::chrono::milliseconds(milliseconds));
                           },
                           StandardErrorIsTerminal(),
                           Interrupts};
      services.power = power.get();
      try {
        services.log_folder = RunLogFolder();
      } catch (const std::exception& error) {
        io.err << "note: the Run goes on without its log: " << error.what()
               << "\n";
      }
      WatchInterrupts();
      return RunEncoder(options->inputs, locations, settings, encoder,
                        *interval_ms, services, io);
    };
  });
}

}  // namespace zantor::cli

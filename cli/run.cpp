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
#include "core/run_watch.h"

namespace zantor::cli {
namespace {

// The longest completion sound the command line waits for.
constexpr int kSoundWaitMs = 10000;

}  // namespace

void PrintOutcome(const JobOutcome& outcome, std::ostream& out,
                  std::string_view state) {
  out << outcome.job.number << '\t'
      << (state.empty() ? OutputStateName(outcome.state) : state) << '\t'
      << outcome.job.output_name << '\t';
  if (outcome.size) {
    out << *outcome.size;
  } else {
    out << '-';
  }
  if (outcome.state == OutputState::kFailed) {
    std::string reason = outcome.reason;
    for (char& c : reason) {
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    out << '\t' << reason;
  }
  out << '\n';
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

// What the loop of RunEncoder shows of the looks at its one session.
class RunPrinter {
 public:
  RunPrinter(const RunSession& session, Io& io) : session_(session), io_(io) {}

  // The command lines started and the jobs settled.
  void Print(const std::vector<RunWatch::Look>& looks) {
    for (const RunWatch::Look& look : looks) {
      for (size_t place : look.report.settled) {
        PrintOutcome(*session_.outcome(place), io_.out);
      }
      for (const std::string& line : look.report.started) {
        io_.out << line << '\n';
      }
      if (!look.report.working.empty()) percent_ = look.report.percent;
    }
    io_.out.flush();
  }
  std::optional<int> percent() const { return percent_; }

 private:
  const RunSession& session_;
  Io& io_;
  std::optional<int> percent_;
};

}  // namespace

int RunEncoder(const JobListInputs& inputs, const Locations& locations,
               const TStringList& settings, const EncoderSettings& encoder,
               int interval_ms, RunServices& services, Io& io) {
  RunWatch watch(services.launcher, services.titles);
  std::vector<std::string> started;
  try {
    started = StartRun(inputs, locations, settings, encoder, watch);
  } catch (const EStartError& error) {
    io.err << error.what() << "\n";
    return kExitFailed;
  }
  for (const std::string& line : started) io.out << line << '\n';
  io.out.flush();
  const RunSession& session = *watch.sessions().front();
  RunPrinter printer(session, io);
  int interrupts_seen = services.interrupts();
  // Several encoders hand on their places as soon as one ends; one encoder
  // is looked at once a tick.
  const int poll_ms = encoder.encoders > 1 ? kPollIntervalMs : interval_ms;
  while (true) {
    for (int waited = 0; waited < interval_ms;) {
      const int step = std::min(poll_ms, interval_ms - waited);
      services.wait(step);
      waited += step;
      const int interrupts = services.interrupts();
      if (interrupts > interrupts_seen) {
        interrupts_seen = interrupts;
        if (interrupts == 1) {
          watch.StopStarting();
          io.err << "stopping: no further job starts; Ctrl-C again ends the "
                    "encoders at work\n";
        } else {
          watch.StopEncoders();
          io.err << "stopping: the encoders at work are ended\n";
        }
      }
      if (step < interval_ms) {
        printer.Print(watch.Poll(services.now()));
        // The last encoder has ended: the full look comes at once.
        if (!session.busy()) break;
      }
    }
    const std::vector<RunWatch::Look> looks = watch.Tick(services.now());
    io.out << (watch.busy() ? kWaitText : kCompleteText) << '\n';
    printer.Print(looks);
    if (!watch.busy()) break;
    if (services.progress_line) {
      DrawProgress(ProgressText(session, printer.percent()), io.err);
    }
  }
  if (services.progress_line) DrawProgress("", io.err);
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
  CLI::App* command =
      app.add_subcommand("run",
                         "write the job list to the work file in the "
                         "program folder, run the encoder on it and "
                         "wait until it has finished");
  AddJobOptions(*command, *options);
  command->add_option("--encoders", *encoders,
                      "how many encoders run at once, each on one job (1 to " +
                          std::to_string(kMaxEncoders) +
                          "; default: the setting encoders, else 1)");
  // For tests, which cannot wait three seconds a tick; hidden from --help.
  command->add_option("--interval-ms", *interval_ms)
      ->check(CLI::PositiveNumber)
      ->group("");
  command->callback([&action, options, interval_ms, encoders] {
    action = [options, interval_ms, encoders](Io& io) {
      if (int status = GatherJobInputs(*options, io); status != kExitOk) {
        return status;
      }
      if (!LeaveOutCompleteJobs(*options, io)) return kExitOk;
      Locations locations = ProgramLocations(ExecutablePath());
      const TStringList settings = LoadSettings(locations.app_dir);
      locations.job_dir = JobDirFor(options->job_dir);
      EncoderSettings encoder =
          ReadEncoderSettings(settings, kBuildHost, WinePrefix());
      if (!encoders->empty()) {
        encoder.encoders = ParseEncoders(*encoders, "--encoders");
      }
      std::unique_ptr<Launcher> launcher = MakeSystemLauncher();
      std::unique_ptr<WindowTitles> titles = MakeSystemWindowTitles();
      std::unique_ptr<SoundPlayer> sound = MakeSystemSoundPlayer();
      RunServices services{*launcher,
                           *titles,
                           *sound,
                           [](int milliseconds) {
                             std::this_thread::sleep_for(
                                 std::chrono::milliseconds(milliseconds));
                           },
                           StandardErrorIsTerminal(),
                           Interrupts};
      WatchInterrupts();
      return RunEncoder(options->inputs, locations, settings, encoder,
                        *interval_ms, services, io);
    };
  });
}

}  // namespace zantor::cli

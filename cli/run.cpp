#include "cli/run.h"

#include <chrono>
#include <iterator>
#include <memory>
#include <ostream>
#include <thread>
#include <utility>

#include "base/bregexp.h"
#include "base/wine_paths.h"
#include "core/batch_run.h"
#include "core/command_rules.h"
#include "core/output_watch.h"

namespace zantor::cli {
namespace {

// The longest completion sound the command line waits for.
constexpr int kSoundWaitMs = 10000;

}  // namespace

void PrintOutcome(const JobOutcome& outcome, std::ostream& out) {
  out << outcome.job.number << '\t' << OutputStateName(outcome.state) << '\t'
      << outcome.job.output_name << '\t';
  if (outcome.size) {
    out << *outcome.size;
  } else {
    out << '-';
  }
  out << '\n';
}

namespace {

// Prints the lines of the jobs settled since `printed` of them were.
void PrintSettled(const OutputWatch& watch, size_t& printed,
                  std::ostream& out) {
  const std::vector<JobOutcome>& settled = watch.settled();
  if (printed == settled.size()) return;
  for (; printed < settled.size(); ++printed)
    PrintOutcome(settled[printed], out);
  out.flush();
}

// The progress line, drawn anew over the last one; an empty `text` wipes
// it.
void DrawProgress(const std::string& text, std::ostream& err) {
  err << "\r\x1b[K" << text << std::flush;
}

}  // namespace

std::string ProgressText(const OutputWatch& watch) {
  return std::to_string(watch.settled().size()) + "/" +
         std::to_string(watch.total()) + " jobs, " +
         std::to_string(watch.made()) + " made";
}

int RunEncoder(const JobListInputs& inputs, const Locations& locations,
               const TStringList& settings, EncoderHost host,
               const std::string& wine_prefix, int interval_ms,
               RunServices& services, Io& io) {
  BatchRun run(services.launcher, services.titles);
  TBRegExp regexp;
  std::string command_line;
  try {
    command_line = StartRun(inputs, locations, settings, host, regexp, run);
  } catch (const EStartError& error) {
    io.err << error.what() << "\n";
    return kExitFailed;
  }
  io.out << command_line << std::endl;
  std::vector<RunRecord> records = run.TakeRuns();
  OutputWatch watch(std::move(records.front()), host, wine_prefix);
  size_t printed = 0;
  while (true) {
    services.wait(interval_ms);
    if (!run.EncoderBusy()) break;
    io.out << kWaitText << std::endl;
    watch.Look();
    PrintSettled(watch, printed, io.out);
    if (services.progress_line) DrawProgress(ProgressText(watch), io.err);
  }
  if (services.progress_line) DrawProgress("", io.err);
  io.out << kCompleteText << std::endl;
  services.sound.PlayAsync(CompletionSoundPath(locations.app_dir, settings));
  watch.Finish();
  PrintSettled(watch, printed, io.out);
  io.out << watch.made() << " of " << watch.total() << " outputs made"
         << std::endl;
  // The program ends next, which would cut the sound off.
  services.sound.WaitUntilPlayed(kSoundWaitMs);
  return watch.made() == watch.total() ? kExitOk : kExitOutputMissing;
}

void AddRun(CLI::App& app, Action& action) {
  auto options = std::make_shared<JobOptions>();
  auto interval_ms = std::make_shared<int>(kWatchIntervalMs);
  CLI::App* command =
      app.add_subcommand("run",
                         "write the job list to the work file in the "
                         "program folder, run the encoder on it and "
                         "wait until it has finished");
  AddJobOptions(*command, *options);
  // For tests, which cannot wait three seconds a tick; hidden from --help.
  command->add_option("--interval-ms", *interval_ms)
      ->check(CLI::PositiveNumber)
      ->group("");
  command->callback([&action, options, interval_ms] {
    action = [options, interval_ms](Io& io) {
      if (int status = GatherJobInputs(*options, io); status != kExitOk) {
        return status;
      }
      if (!LeaveOutCompleteJobs(*options, io)) return kExitOk;
      Locations locations = ProgramLocations(ExecutablePath());
      const TStringList settings = LoadSettings(locations.app_dir);
      locations.job_dir = JobDirFor(options->job_dir);
      std::unique_ptr<Launcher> launcher = MakeSystemLauncher();
      std::unique_ptr<WindowTitles> titles = MakeSystemWindowTitles();
      std::unique_ptr<SoundPlayer> sound = MakeSystemSoundPlayer();
      RunServices services{*launcher, *titles, *sound,
                           [](int milliseconds) {
                             std::this_thread::sleep_for(
                                 std::chrono::milliseconds(milliseconds));
                           },
                           StandardErrorIsTerminal()};
      return RunEncoder(options->inputs, locations, settings, kBuildHost,
                        WinePrefix(), *interval_ms, services, io);
    };
  });
}

}  // namespace zantor::cli

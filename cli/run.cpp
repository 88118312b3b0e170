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

namespace zantor::cli {
namespace {

// The longest completion sound the command line waits for.
constexpr int kSoundWaitMs = 10000;

}  // namespace

bool PrintOutcomes(const std::vector<JobOutcome>& outcomes, std::ostream& out) {
  size_t made = 0;
  for (const JobOutcome& outcome : outcomes) {
    out << outcome.job.number << '\t' << (outcome.made ? "made" : "missing")
        << '\t' << outcome.job.output_name << '\t';
    if (outcome.size) {
      out << *outcome.size;
    } else {
      out << '-';
    }
    out << '\n';
    if (outcome.made) ++made;
  }
  out << made << " of " << outcomes.size() << " outputs made" << std::endl;
  return made == outcomes.size();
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
  while (true) {
    services.wait(interval_ms);
    if (!run.EncoderBusy()) break;
    io.out << kWaitText << std::endl;
  }
  io.out << kCompleteText << std::endl;
  services.sound.PlayAsync(CompletionSoundPath(locations.app_dir, settings));
  std::vector<JobOutcome> outcomes;
  for (const RunRecord& record : run.TakeRuns()) {
    std::vector<JobOutcome> of_run = CheckOutputs(record, host, wine_prefix);
    outcomes.insert(outcomes.end(), std::make_move_iterator(of_run.begin()),
                    std::make_move_iterator(of_run.end()));
  }
  const bool all_made = PrintOutcomes(outcomes, io.out);
  // The program ends next, which would cut the sound off.
  services.sound.WaitUntilPlayed(kSoundWaitMs);
  return all_made ? kExitOk : kExitOutputMissing;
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
      Locations locations = ProgramLocations(ExecutablePath());
      const TStringList settings = LoadSettings(locations.app_dir);
      locations.job_dir = JobDirFor(options->job_dir);
      std::unique_ptr<Launcher> launcher = MakeSystemLauncher();
      std::unique_ptr<WindowTitles> titles = MakeSystemWindowTitles();
      std::unique_ptr<SoundPlayer> sound = MakeSystemSoundPlayer();
      RunServices services{*launcher, *titles, *sound, [](int milliseconds) {
                             std::this_thread::sleep_for(
                                 std::chrono::milliseconds(milliseconds));
                           }};
      return RunEncoder(options->inputs, locations, settings, kBuildHost,
                        WinePrefix(), *interval_ms, services, io);
    };
  });
}

}  // namespace zantor::cli

#include "cli/run.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <thread>

#include "core/batch_run.h"
#include "core/job_list.h"
#include "core/locations.h"
#include "base/bregexp.h"

namespace zantor::cli {
namespace {

// The longest completion sound the command line waits for.
constexpr int kSoundWaitMs = 10000;

}  // namespace

int WatchEncoder(const std::string& command_line, const std::string& sound_path,
                 int interval_ms, RunServices& services, Io& io) {
  BatchRun run(services.launcher, services.titles);
  try {
    run.Start(command_line);
  } catch (const EStartError& error) {
    io.err << error.what() << "\n";
    return kExitFailed;
  }
  io.out << command_line << std::endl;
  while (true) {
    services.wait(interval_ms);
    if (!run.EncoderBusy()) break;
    io.out << "wait." << std::endl;
  }
  io.out << "complete." << std::endl;
  services.sound.PlayAsync(sound_path);
  // The program ends next, which would cut the sound off.
  services.sound.WaitUntilPlayed(kSoundWaitMs);
  return kExitOk;
}

void AddRun(CLI::App& app, Action& action) {
  auto options = std::make_shared<JobOptions>();
  auto interval_ms = std::make_shared<int>(kWatchIntervalMs);
  CLI::App* command =
      app.add_subcommand("run",
                         "write the job list to the work file beside the "
                         "program, run the encoder on it and "
                         "wait until it has finished");
  AddJobOptions(*command, *options);
  // For tests, which cannot wait three seconds a tick; hidden from --help.
  command->add_option("--interval-ms", *interval_ms)
      ->check(CLI::PositiveNumber)
      ->group("");
  command->callback([&action, options, interval_ms] {
    action = [options, interval_ms](Io& io) {
      JobListInputs inputs;
      if (int status = PrepareJobInputs(*options, io, inputs);
          status != kExitOk) {
        return status;
      }
      Locations locations = LocationsFor(ExecutablePath());
      TStringList settings = LoadSettings(locations.app_dir);
      std::string work_file = locations.app_dir + std::string(kWorkFileName);
      TBRegExp regexp;
      MakeJobList(work_file, JobDirFor(options->job_dir), inputs, regexp);

      std::string command_line =
          EncoderCommandLine(settings.Values("vdmdir"), EncoderPath(work_file));
      std::unique_ptr<Launcher> launcher = MakeSystemLauncher();
      std::unique_ptr<WindowTitles> titles = MakeSystemWindowTitles();
      std::unique_ptr<SoundPlayer> sound = MakeSystemSoundPlayer();
      RunServices services{*launcher, *titles, *sound, [](int milliseconds) {
                             std::this_thread::sleep_for(
                                 std::chrono::milliseconds(milliseconds));
                           }};
      return WatchEncoder(command_line,
                          locations.app_dir + settings.Values("endwav"),
                          *interval_ms, services, io);
    };
  });
}

}  // namespace zantor::cli

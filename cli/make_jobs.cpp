#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "base/bregexp.h"
#include "base/file_io.h"
#include "base/text.h"
#include "base/wine_paths.h"
#include "cli/commands.h"
#include "core/command_rules.h"
#include "core/encoder_settings.h"
#include "core/job_folder.h"
#include "platform/os.h"

namespace zantor::cli {
namespace {

// What make-jobs --each takes besides the job options.
struct EachOptions {
  std::string folder;
  std::string host;
  std::string vdmdir;
};

// Writes the folder of --each for `to_write`, the jobs left to do of
// `options`, for the encoder on `host`, after the output names of every
// job passed the check.
int WriteEach(const JobOptions& options, const JobListInputs& to_write,
              const EncoderText& text, EncoderHost host,
              const EachOptions& each, Io& io) {
  if (const std::optional<std::string> failed =
          ConflictCheck(options.inputs, text, host)) {
    io.err << *failed << "\n";
    return kExitUsage;
  }
  const EncoderSettings encoder =
      ReadEncoderSettings(SettingsBesideProgram(), host, WinePrefix());
  // The command lines name the lists by a path that every machine sees.
  std::string folder = AbsolutePath(each.folder);
  if (folder.back() != '/' && folder.back() != kPathDelim) folder += kPathDelim;
  TBRegExp regexp;
  WriteJobFolder(folder, JobDirFor(options.job_dir), to_write, text, regexp,
                 each.vdmdir.empty() ? encoder.vdmdir : each.vdmdir,
                 encoder.program, host);
  return kExitOk;
}

}  // namespace

void AddMakeJobs(CLI::App& app, Action& action) {
  auto options = std::make_shared<JobOptions>();
  auto output = std::make_shared<std::string>();
  auto each = std::make_shared<EachOptions>();
  CLI::App* command = app.add_subcommand(
      "make-jobs", "write a job list, one job per input file");
  AddJobOptions(*command, *options);
  CLI::Option* output_option =
      command->add_option("-o,--output", *output, "the job list file to write");
  CLI::Option* each_option = command->add_option(
      "--each", each->folder,
      "instead of one list, write one list a job into FOLDER "
      "(job-0001.jobs, ...) and the file commands, one "
      "command line a job that starts the encoder on its list");
  each_option->excludes(output_option);
  AddHostOption(*command, each->host)->needs(each_option);
  command
      ->add_option("--vdmdir", each->vdmdir,
                   "with --each: the encoder's folder that the command "
                   "lines name (default: the setting vdmdir)")
      ->needs(each_option);
  AddEncoderTextOptions(*command, options->code_page, options->script_text);
  command->callback([&action, options, output, each] {
    action = [options, output, each](Io& io) {
      if (output->empty() && each->folder.empty()) {
        io.err << "make-jobs needs --output FILE or --each FOLDER\n";
        return kExitUsage;
      }
      if (int status = ReadJobInputs(*options, io); status != kExitOk) {
        return status;
      }
      // The lists of --each are for the encoder on the host it names.
      const EncoderHost host =
          each->folder.empty() ? kBuildHost : HostFor(each->host);
      const EncoderText text = EncoderTextFor(*options, host);
      // The check covers every job of the list as given; the list holds
      // those left to do (a copy only where some may be left out: a long
      // list is not copied otherwise).
      const JobListInputs* to_write = &options->inputs;
      JobOptions rest;
      bool no_job_left = false;
      if (options->skip_complete) {
        rest = *options;
        if (!LeaveOutCompleteJobs(rest, io)) {
          // The list (or the folder) is written with no job: a list of an
          // earlier batch there must not run again.
          rest.inputs.input_paths = {};
          rest.inputs.job_numbers.clear();
          no_job_left = true;
        }
        to_write = &rest.inputs;
      }
      if (!each->folder.empty()) {
        return WriteEach(*options, *to_write, text, host, *each, io);
      }
      // The output names are checked on a second thread while the list is
      // made, as a long list spends as much time in the check as in the
      // making. The list replaces the destination only after a passed
      // check; a failed check leaves the destination as it was and is
      // reported before whatever the making raised, as if it had run first.
      std::future<std::optional<std::string>> conflict =
          std::async(std::launch::async, [&options, &text] {
            return ConflictCheck(options->inputs, text, kBuildHost);
          });
      std::optional<std::string> failed;
      struct CheckFailed {};
      try {
        TBRegExp regexp;
        WriteJobList(*output, JobDirFor(options->job_dir), *to_write, text,
                     regexp, [&conflict, &failed] {
                       failed = conflict.get();
                       if (failed) throw CheckFailed();
                     });
      } catch (const CheckFailed&) {
      } catch (...) {
        if (conflict.valid()) failed = conflict.get();
        if (!failed) throw;
      }
      if (failed) {
        io.err << *failed << "\n";
        return kExitUsage;
      }
      if (no_job_left && *output != kStandardOutput) {
        io.err << *output << " now holds a job list of no jobs\n";
      }
      return kExitOk;
    };
  });
}

}  // namespace zantor::cli

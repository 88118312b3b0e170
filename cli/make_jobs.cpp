#include <memory>
#include <ostream>

#include "base/bregexp.h"
#include "cli/commands.h"
#include "core/job_list.h"

namespace zantor::cli {

void AddMakeJobs(CLI::App& app, Action& action) {
  auto options = std::make_shared<JobOptions>();
  auto output = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "make-jobs", "write a job list, one job per input file");
  AddJobOptions(*command, *options);
  command->add_option("-o,--output", *output, "the job list file to write")
      ->required();
  command->callback([&action, options, output] {
    action = [options, output](Io& io) {
      if (int status = GatherJobInputs(*options, io); status != kExitOk) {
        return status;
      }
      TBRegExp regexp;
      MakeJobList(*output, JobDirFor(options->job_dir), options->inputs,
                  regexp);
      return kExitOk;
    };
  });
}

}  // namespace zantor::cli

#include <memory>
#include <ostream>

#include "cli/commands.h"
#include "core/job_list.h"
#include "base/bregexp.h"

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
      JobListInputs inputs;
      if (int status = PrepareJobInputs(*options, io, inputs);
          status != kExitOk) {
        return status;
      }
      TBRegExp regexp;
      MakeJobList(*output, JobDirFor(options->job_dir), inputs, regexp);
      return kExitOk;
    };
  });
}

}  // namespace zantor::cli

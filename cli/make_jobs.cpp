#include <memory>
#include <ostream>

#include "base/bregexp.h"
#include "cli/commands.h"
#include "core/command_rules.h"

namespace zantor::cli {

void AddMakeJobs(CLI::App& app, Action& action) {
  auto options = std::make_shared<JobOptions>();
  auto output = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "make-jobs", "write a job list, one job per input file");
  AddJobOptions(*command, *options);
  command->add_option("-o,--output", *output, "the job list file to write")
      ->required();
  command
      ->add_option("--code-page", options->code_page,
                   "the encoder's code page N: values are converted from the "
                   "locale's encoding to it; none: bytes as given (default: "
                   "on Windows as given, elsewhere codepage= of the settings "
                   "file beside the program, else the code page Wine derives "
                   "from the locale)")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            if (value == "none") return "";
            if (!value.empty() && value.size() <= 5 &&
                value.find_first_not_of("0123456789") == std::string::npos) {
              return "";
            }
            return "takes a code page number or none";
          },
          "N|none"));
  command->callback([&action, options, output] {
    action = [options, output](Io& io) {
      if (int status = GatherJobInputs(*options, io); status != kExitOk) {
        return status;
      }
      TBRegExp regexp;
      WriteJobList(*output, JobDirFor(options->job_dir), options->inputs,
                   EncoderTextFor(options->code_page), regexp);
      return kExitOk;
    };
  });
}

}  // namespace zantor::cli

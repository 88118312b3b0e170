#include <filesystem>
#include <memory>
#include <ostream>

#include "base/bregexp.h"
#include "cli/commands.h"
#include "core/command_rules.h"
#include "core/locations.h"
#include "platform/os.h"

namespace zantor::cli {
namespace {

// The form of the values: as --code-page says, else as the window writes
// them (the settings file beside the program is optional here).
EncoderText EncoderTextFor(const std::string& code_page) {
  if (code_page == "none") return EncoderText::AsGiven();
  if (!code_page.empty()) return EncoderText::ConvertedTo(std::stoi(code_page));
  const std::string app_dir = LocationsFor(ExecutablePath()).app_dir;
  TStringList settings;
  if (std::filesystem::exists(app_dir + std::string(kSettingsFileName))) {
    settings = LoadSettings(app_dir);
  }
  return EncoderText::For(kBuildHost, settings);
}

}  // namespace

void AddMakeJobs(CLI::App& app, Action& action) {
  auto options = std::make_shared<JobOptions>();
  auto output = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "make-jobs", "write a job list, one job per input file");
  AddJobOptions(*command, *options);
  command->add_option("-o,--output", *output, "the job list file to write")
      ->required();
  auto code_page = std::make_shared<std::string>();
  command
      ->add_option("--code-page", *code_page,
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
  command->callback([&action, options, output, code_page] {
    action = [options, output, code_page](Io& io) {
      if (int status = GatherJobInputs(*options, io); status != kExitOk) {
        return status;
      }
      TBRegExp regexp;
      WriteJobList(*output, JobDirFor(options->job_dir), options->inputs,
                   EncoderTextFor(*code_page), regexp);
      return kExitOk;
    };
  });
}

}  // namespace zantor::cli

#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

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
      ->add_option(
          "--code-page", options->code_page,
          "the encoder's code page N: values are converted from the "
          "locale's encoding to it; none: bytes as given (default: "
          "on Windows as given, elsewhere codepage= of the settings "
          "file in the program folder, else the code page Wine derives "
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
  command
      ->add_option("--script-text", options->script_text,
                   "how the encoder reads the file names of its file calls: "
                   "ansi in its code page, utf8 as its successors read "
                   "Open(name,\"\",0), Append and the Save calls (default: "
                   "scripttext= of the settings file beside the program, "
                   "else ansi for VirtualDubMod.exe and utf8 for another "
                   "encoder=)")
      ->check(CLI::IsMember(
          {std::string(kScriptTextAnsi), std::string(kScriptTextUtf8)}));
  command->callback([&action, options, output] {
    action = [options, output](Io& io) {
      if (int status = ReadJobInputs(*options, io); status != kExitOk) {
        return status;
      }
      const EncoderText text = EncoderTextFor(*options);
      // The check covers every job of the list as given; the list holds
      // those left to do (a copy only where some may be left out: a long
      // list is not copied otherwise).
      const JobListInputs* to_write = &options->inputs;
      JobOptions rest;
      if (options->skip_complete) {
        rest = *options;
        if (!LeaveOutCompleteJobs(rest, io)) return kExitOk;
        to_write = &rest.inputs;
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
      return kExitOk;
    };
  });
}

}  // namespace zantor::cli

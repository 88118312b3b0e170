/*
 * Adds two subcommands, one printing the template catalogue and one turning a saved job list into
 * a template. Parsing only stores the chosen work in `action`; the work itself is done when
 * `action` is called with an Io.
 */
#include <memory>
#include <ostream>
#include <string>

#include "base/bregexp.h"
#include "base/errors.h"
#include "cli/commands.h"
#include "core/template_catalogue.h"
#include "core/template_import.h"

namespace zantor::cli {

void AddListTemplates(CLI::App& app, Action& action) {
  // Shared because the lambdas outlive this function; each copy of the pointer keeps the string
  // alive.
  auto job_dir = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "list-templates",
      "print the template catalogue, one entry a line, in catalogue order");
  AddJobDirOption(*command, *job_dir);
  // `action` is captured by reference, so it must still exist when the command line is parsed.
  command->callback([&action, job_dir] {
    action = [job_dir](Io& io) {
      // Printed as found: a large catalogue need not be held whole.
      ScanTemplates(JobDirFor(*job_dir), [&io](const std::string& entry) {
        io.out << entry << "\n";
      });
      return kExitOk;
    };
  });
}

void AddImportTemplate(CLI::App& app, Action& action) {
  auto job_dir = std::make_shared<std::string>();
  auto source = std::make_shared<std::string>();
  CLI::App* command =
      app.add_subcommand("import-template",
                         "turn a job list that the encoder saved into a "
                         "template and print its entry");
  AddJobDirOption(*command, *job_dir);
  command->add_option("source", *source, "the saved job list")->required();
  command->callback([&action, job_dir, source] {
    action = [job_dir, source](Io& io) {
      TBRegExp regexp;
      // An exception here leaves `io.out` without an entry.
      const std::string entry =
          ImportTemplate(*source, JobDirFor(*job_dir), regexp);
      io.out << entry << "\n";
      return kExitOk;
    };
  });
}

}  // namespace zantor::cli

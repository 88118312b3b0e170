// zantor-cli: the command-line front for scripted batches.

#include <clocale>
#include <exception>
#include <iostream>

#include "cli/commands.h"
#include "platform/os.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  zantor::ShowProcessTextOnConsole();
  CLI::App app{"zantor-cli: encoder job lists for scripted batches",
               "zantor-cli"};
  app.require_subcommand(1);
  app.set_version_flag("--version", ZANTOR_VERSION);
  // On Windows CLI11 would read "/name" as an option; a path like "/out"
  // (rooted on the current drive) must stay a path.
  app.allow_windows_style_options(false);
  zantor::cli::Action action;
  zantor::cli::AddMakeJobs(app, action);
  zantor::cli::AddListTemplates(app, action);
  zantor::cli::AddImportTemplate(app, action);
  zantor::cli::AddRun(app, action);
  zantor::cli::AddCheck(app, action);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    int status = app.exit(error);
    return status == 0 ? 0 : zantor::cli::kExitUsage;
  }
  zantor::cli::Io io{std::cin, std::cout, std::cerr};
  try {
    return action ? action(io) : zantor::cli::kExitUsage;
  } catch (const std::exception& error) {
    std::cerr << "zantor-cli: " << error.what() << "\n";
    return zantor::cli::kExitFailed;
  }
}

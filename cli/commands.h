#pragma once
// The sub-commands of zantor-cli. Each adds itself to the application and
// runs when chosen; every one returns the process exit status:
// 0 done, 1 the operation failed, 2 a usage error or a failed check.

#include <CLI/CLI.hpp>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/job_list.h"

namespace zantor::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

/// Where a sub-command reads and writes; the real streams in the program,
/// string streams in tests.
struct Io {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

/// What a chosen sub-command runs.
using Action = std::function<int(Io&)>;

/// The options that make-jobs and run share: the six inputs of a job list
/// and the job folder.
struct JobOptions {
  std::string template_name;
  std::string output_dir;
  std::string prefix;
  std::string start_number = "1";
  std::string names = "numbered";
  std::string job_dir;
  std::string inputs_from;
  std::vector<std::string> inputs;
};

/// Adds the shared job options to `command`.
void AddJobOptions(CLI::App& command, JobOptions& options);

/// Gathers the inputs (the arguments, then --inputs-from) and makes the
/// window's three checks. Returns kExitOk with `inputs` filled, or the exit
/// status after writing the check's text to `io.err`.
int PrepareJobInputs(const JobOptions& options, Io& io, JobListInputs& inputs);

/// The job folder: --jobdir when given, else the one beside the executable.
std::string JobDirFor(const std::string& option);

void AddMakeJobs(CLI::App& app, Action& action);
/// list-templates: prints the template catalogue of the job folder, one
/// entry a line. A folder that cannot be read prints nothing.
void AddListTemplates(CLI::App& app, Action& action);
/// import-template: turns a saved job list into a template in the job
/// folder and prints its catalogue entry.
void AddImportTemplate(CLI::App& app, Action& action);

/// run: writes the job list to the work file beside the program, starts
/// the encoder on it, prints the command line, "wait." at every tick while
/// the encoder works and "complete." at its end, and plays the sound.
void AddRun(CLI::App& app, Action& action);

}  // namespace zantor::cli

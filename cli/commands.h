#pragma once
// The sub-commands of zantor-cli. Each adds itself to the application and
// runs when chosen; every one returns the process exit status:
// 0 done, 1 the operation failed, 2 a usage error or a failed check,
// 3 (run and check) an output is missing.

#include <CLI/CLI.hpp>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/string_list.h"
#include "core/encoder_command.h"
#include "core/encoder_text.h"
#include "core/job_list.h"

namespace zantor::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitOutputMissing = 3;

/// Where a sub-command reads and writes; the real streams in the program,
/// string streams in tests.
struct Io {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

/// What a chosen sub-command runs.
using Action = std::function<int(Io&)>;

/// The options that make-jobs and run share: the six inputs of a job list,
/// which the options fill in place, where further input paths come from,
/// and the job folder.
struct JobOptions {
  JobListInputs inputs;
  /// The input paths given as arguments; ReadJobInputs puts them first in
  /// the inputs.
  std::vector<std::string> arguments;
  /// A file of further input paths, one a line ("-" for standard input);
  /// empty for none.
  std::string inputs_from;
  /// --jobdir as given; empty for the job folder in the program folder.
  std::string job_dir;
  /// --code-page as given (make-jobs only): a code page number, "none", or
  /// empty for the form the window writes.
  std::string code_page;
  /// --script-text as given (make-jobs only): "ansi", "utf8", or empty for
  /// the script text that the settings file beside the program tells.
  std::string script_text;
  /// --skip-complete: leave out the jobs whose outputs are already there
  /// as complete AVI files.
  bool skip_complete = false;
};

/// Adds the shared job options to `command`.
void AddJobOptions(CLI::App& command, JobOptions& options);

/// Adds --code-page and --script-text, the form of the names in a job
/// list, to `command`.
void AddEncoderTextOptions(CLI::App& command, std::string& code_page,
                           std::string& script_text);

/// Adds --jobdir, the template folder, to `command`.
void AddJobDirOption(CLI::App& command, std::string& job_dir);

/// Appends the paths of --inputs-from to the inputs, replaces each folder
/// among them by the video files under it (ExpandInputs, with the setting
/// inputtypes of the settings file beside the program; its notes go to
/// `io.err`) and makes the window's
/// checks, the output names compared as EncoderTextFor(`options`)
/// writes them. Returns kExitOk with `options.inputs` complete; kExitUsage
/// after writing the failed check's text to `io.err`; kExitFailed after
/// writing the reason when the --inputs-from file cannot be read. Raises
/// what ConflictCheck and EncoderTextFor raise.
int GatherJobInputs(JobOptions& options, Io& io);

/// GatherJobInputs without ConflictCheck: the paths of --inputs-from
/// appended, the folders expanded and FailedCheck made, with the same
/// returns.
int ReadJobInputs(JobOptions& options, Io& io);

/// With --skip-complete, leaves out of `options.inputs` the jobs whose
/// outputs are already complete AVI files (LeaveOut: the others keep their
/// numbers) and says on `io.err` how many ("2 of 5 outputs already exist
/// as complete files: their jobs are left out"); returns false, having
/// said so, when every output is complete and nothing is left to do.
/// Without it, or with no complete output, changes nothing and returns
/// true. The outputs are looked up as the encoder on this system names
/// them. Raises EConvertError for a start number that is no integer.
bool LeaveOutCompleteJobs(JobOptions& options, Io& io);

/// The form of the job list's values for `options`: --code-page "none"
/// as given, a number converted to that code page, empty as the window
/// writes them; --script-text "ansi" or "utf8", empty as the window
/// writes them for the encoder on `host`. What the window writes comes
/// from the settings file in the program folder, when there is one. Raises
/// what EncoderText and ParseScriptText raise.
EncoderText EncoderTextFor(const JobOptions& options,
                           EncoderHost host = kBuildHost);

/// The settings file beside the program; empty settings when there is
/// none.
TStringList SettingsBesideProgram();

/// The encoder host that --host names ("windows" or "wine"); kBuildHost for
/// an empty `option`.
EncoderHost HostFor(const std::string& option);

/// Adds --host, the host whose encoder the command lines and file names are
/// for, to `command`; returns the option.
CLI::Option* AddHostOption(CLI::App& command, std::string& host);

/// The job folder: --jobdir when given (a final separator added where it
/// has none), else the one in the program folder (ProgramLocations).
std::string JobDirFor(const std::string& option);

void AddMakeJobs(CLI::App& app, Action& action);
/// list-templates: prints the template catalogue of the job folder, one
/// entry a line. A folder that cannot be read prints nothing.
void AddListTemplates(CLI::App& app, Action& action);
/// import-template: turns a saved job list into a template in the job
/// folder and prints its catalogue entry.
void AddImportTemplate(CLI::App& app, Action& action);

/// run: writes the job list to the work file in the program folder, starts
/// the encoder on it, prints the command line, "wait." at every tick while
/// the encoder works and "complete." at its end, plays the sound and
/// prints which outputs were made.
void AddRun(CLI::App& app, Action& action);

/// check: reads job lists (or folders that make-jobs --each wrote) and
/// prints the outcome of every job as run prints it, then "<made> of <all>
/// outputs made"; kExitOk when every output is made, else
/// kExitOutputMissing.
void AddCheck(CLI::App& app, Action& action);

}  // namespace zantor::cli

#pragma once
// The rules of the two commands that write a job list, Save and Run, which
// the window and the command line share: the input checks in front of
// both, and Run's steps (the work file, the command line, the start) and
// its completion sound.
//
// What it does not: show anything or keep time. The callers show a failed
// check's text, the command line and the watch's texts their own way (a
// box and the status line, or standard error and standard output), and
// tick the watch (core/batch_run.h) at their own pace.

#include <optional>
#include <string>
#include <string_view>

#include "base/bregexp.h"
#include "base/string_list.h"
#include "core/batch_run.h"
#include "core/encoder_command.h"
#include "core/encoder_text.h"
#include "core/job_list.h"
#include "core/locations.h"

namespace zantor {

/// The texts of the input checks, in the order in which they are made.
inline constexpr std::string_view kSelectTemplate = "select template";
inline constexpr std::string_view kOutputDirIsBlank = "output dir is blank";
inline constexpr std::string_view kNoFiles = "no files";

/// What a tick of the watch shows: kWaitText while the encoder works,
/// kCompleteText once, when it has finished.
inline constexpr std::string_view kWaitText = "wait.";
inline constexpr std::string_view kCompleteText = "complete.";

/// The text of the first input check that `inputs` fails: kSelectTemplate
/// for an empty template entry, kOutputDirIsBlank for an empty output
/// folder, kNoFiles for no input files. nullopt when all three pass. Only
/// a text of length zero fails (a blank is text); the prefix, the start
/// number and the naming are left to MakeJobList.
std::optional<std::string_view> FailedCheck(const JobListInputs& inputs);

/// Save's step: writes the job list for `inputs` (the template from
/// `job_dir`) to `destination`, its values in the form `text` gives. Raises
/// what EncoderText::Apply and MakeJobList raise; the destination then
/// keeps its old content.
void WriteJobList(const std::string& destination, const std::string& job_dir,
                  const JobListInputs& inputs, const EncoderText& text,
                  TBRegExp& regexp);

/// The work file "temp.jobs" in `app_dir` (which ends with the separator).
std::string WorkFilePath(std::string_view app_dir);

/// Run's steps: writes the job list for `inputs` (the template from
/// `locations.job_dir`), its values in the form the encoder on `host`
/// reads (EncoderText::For), to the work file in `locations.app_dir`, then
/// starts the encoder of the setting vdmdir on it through `run`, with the
/// command line for `host`; a run during a watch joins it. Returns the command
/// line as started. Raises what MakeJobList raises, before anything is started;
/// EStartError when the encoder cannot be started, the work file written.
std::string StartRun(const JobListInputs& inputs, const Locations& locations,
                     const TStringList& settings, EncoderHost host,
                     TBRegExp& regexp, BatchRun& run);

/// The completion sound: `app_dir` followed by the setting endwav, an
/// absolute path too; `app_dir` itself when the setting is missing.
std::string CompletionSoundPath(std::string_view app_dir,
                                const TStringList& settings);

}  // namespace zantor

#pragma once
// The rules of the two commands that write a job list, Save and Run, which
// the window and the command line share: the input checks in front of
// both, and Run's steps (the work file, the command line, the start) and
// its completion sound.
//
// What it does not: show anything or keep time. The callers show a failed
// check's text, the command line and the watch's texts their own way (a
// box and the status line, or standard error and standard output), and
// tick the watch (core/run_watch.h) at their own pace.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bregexp.h"
#include "base/string_list.h"
#include "core/encoder_command.h"
#include "core/encoder_settings.h"
#include "core/encoder_text.h"
#include "core/job_list.h"
#include "core/locations.h"
#include "core/run_watch.h"

namespace zantor {

/// The texts of the input checks, in the order in which they are made.
inline constexpr std::string_view kSelectTemplate = "select template";
inline constexpr std::string_view kOutputDirIsBlank = "output dir is blank";
inline constexpr std::string_view kNoFiles = "no files";
/// The starts of the texts of the checks on the output names, which name
/// the output.
inline constexpr std::string_view kSameOutputTwice = "same output twice: ";
inline constexpr std::string_view kOutputWouldReplaceInput =
    "output would replace input: ";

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

/// The checks after FailedCheck's, which keep a job from writing over
/// another job's output or over an input. Returns kSameOutputTwice and the
/// output name of the first job whose output an earlier job already
/// writes; else kOutputWouldReplaceInput and the output name of the first
/// job whose output is one of the inputs; nullopt when neither happens.
/// Names are compared as the encoder uses them, as `text` writes them (in
/// UTF-8 for the script text kUtf8, whose file calls read UTF-8, else in
/// the ANSI code page) and as the file system of the encoder on `host`
/// tells them apart (FileNameKey); the name in the text is the one given,
/// before `text` converts it. Raises what EncoderText::Apply (or
/// ApplyUtf8) raises and, for numbered names, EConvertError for a start
/// number that is no integer.
std::optional<std::string> ConflictCheck(const JobListInputs& inputs,
                                         const EncoderText& text,
                                         EncoderHost host);

/// Save's step: writes the job list for `inputs` (the template from
/// `job_dir`) to `destination`, its values in the form `text` gives. Raises
/// what EncoderText::Apply and MakeJobList raise; the destination then
/// keeps its old content. `before_commit` as for MakeJobList.
void WriteJobList(const std::string& destination, const std::string& job_dir,
                  const JobListInputs& inputs, const EncoderText& text,
                  TBRegExp& regexp,
                  const std::function<void()>& before_commit = {});

/// The work file "temp.jobs" in `app_dir` (which ends with the separator).
std::string WorkFilePath(std::string_view app_dir);

/// Run's steps: starts a Run of `inputs` (the template from
/// `locations.job_dir`) in `watch` (RunWatch::Start), with the encoder of
/// `encoder`, the values in the form the encoder on its host reads
/// (EncoderText::For with `settings`), the work files of
/// `locations.app_dir` (WorkFilesIn) and the Run's start taken now. A run
/// during a watch joins it. Returns the command lines started. Raises what
/// MakeJobList raises, before anything is started; ECreateFolderError or
/// EStartError, the work file written.
std::vector<std::string> StartRun(const JobListInputs& inputs,
                                  const Locations& locations,
                                  const TStringList& settings,
                                  const EncoderSettings& encoder,
                                  RunWatch& watch);

/// The check for a Run during a watch: kSameOutputTwice and the output
/// name of the first job of `inputs` whose output a job of `watch` that has
/// not settled yet writes too (names compared as the file system of the
/// encoder on `host` tells them apart); nullopt when there is none. Raises
/// EConvertError for a start number that is no integer.
std::optional<std::string> BusyOutputCheck(const JobListInputs& inputs,
                                           const RunWatch& watch,
                                           EncoderHost host);

/// The encoder's program file: the setting encoder, kDefaultEncoderProgram
/// when it is missing or empty.
std::string EncoderProgram(const TStringList& settings);

/// The word the watch looks for in the titles: the setting titleword,
/// kEncoderTitleWord when it is missing or empty.
std::string EncoderTitleWord(const TStringList& settings);

/// The completion sound: `app_dir` followed by the setting endwav, an
/// absolute path too; `app_dir` itself when the setting is missing.
std::string CompletionSoundPath(std::string_view app_dir,
                                const TStringList& settings);

}  // namespace zantor

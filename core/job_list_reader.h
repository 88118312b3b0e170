#pragma once
// Reads a job list back: the jobs of a list that zantor wrote, of one that
// the encoder's own Job Control saved (its queue file), and what each job
// saves, with the names read the way the encoder reads its script's
// strings (escapes, and the UTF-8 or ANSI form by the call). Together with
// the outputs on disk (run_result.h) this tells the outcome of a list that
// someone else ran.
//
// What it does not: run the script, or follow calls other than the save
// calls (SaveAVI, SaveCompatibleAVI, SaveWAV) that name one output file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoder_text.h"

namespace zantor {

/// The states that the encoder's queue file records for a job
/// (// $state N).
enum class QueueState {
  kWaiting = 0,
  kInProgress = 1,
  kDone = 2,
  kPostponed = 3,
  kAborted = 4,
  kError = 5,
};

/// "waiting", "in progress", "done", "postponed", "aborted" or "error".
std::string_view QueueStateName(QueueState state);

/// A file name as the encoder reads it from a string of the script.
struct ScriptName {
  /// The string's bytes, its escapes decoded.
  std::string bytes;
  /// Whether the encoder reads them as UTF-8 (else in its ANSI code page).
  bool utf8 = false;
};

struct ListedJob {
  /// The number at the end of the job's label (// $job "Job 7"), else its
  /// place in the list counted from 1.
  int64_t number = 0;
  /// What the encoder's queue file records; nullopt in a list without
  /// // $state, and in zantor's own lists (they open with "// $numjobs"),
  /// whose states are the template's, never updated by a run.
  std::optional<QueueState> state;
  /// The message of a job in error (// $error "…"), its escapes decoded.
  std::string error;
  /// The names of its save calls, in order.
  std::vector<ScriptName> outputs;
};

/// The bytes of the script string that starts after the opening quote at
/// `text[0]` as the encoder reads them: "\\", "\"", "\a \b \f \n \r \t \v"
/// and "\xHH" (two hex digits) decoded, any other "\c" giving c; up to the
/// closing quote or, for a string left open, the end of `text`.
std::string DecodeScriptString(std::string_view text);

/// The jobs of the job list `text`, read as the encoder reads the file (CR
/// LF as LF, Ctrl-Z ends it). A job runs from a "// $job" line to
/// "// $endjob"; a list without "// $job" lines holds one job a save
/// call. The states are read where the list is the encoder's queue file
/// (see ListedJob::state). A save call's name is read as UTF-8 when
/// `script_text` is kUtf8 or its job opens its input with the successors' own
/// form Open(name, "", 0), which only they read; else in the ANSI code page.
std::vector<ListedJob> ReadJobList(std::string_view text,
                                   ScriptText script_text);

}  // namespace zantor

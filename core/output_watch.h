#pragma once
// The outputs of a Run while the encoder works. The encoder runs the jobs
// of a list in order, one after the other, so a job is over once the
// output of a later job of the same Run appears, and every job is over once
// the watch ends. At each tick of the watch, OutputWatch settles the jobs
// that are over: each one's outcome is taken once (CheckOutput), the AVI
// structure read then and never again.
//
// What it does not: show anything, or tell whether the encoder still
// works (core/batch_run.h does).

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/encoder_command.h"
#include "core/run_result.h"

namespace zantor {

class OutputWatch {
 public:
  /// How far past the first job not yet settled a look goes in search of a
  /// later output: a job that fails writes nothing, and the encoder stops
  /// at its first error, so outputs further on than this after a run of
  /// missing ones are found only when the watch ends.
  static constexpr size_t kLookAhead = 8;

  /// Follows the jobs of `run`, their outputs looked up for the encoder on
  /// `host` (OutputFile).
  OutputWatch(RunRecord run, EncoderHost host, std::string wine_prefix);

  /// One look at the outputs, at a tick while the encoder works: settles
  /// every job before the last one whose output has appeared (a file
  /// written since the Run started). Returns the number of jobs it settled.
  size_t Look();
  /// Settles every job left: the watch has ended. Returns their number.
  size_t Finish();
  /// Settles every job before place `end` (all of them for an `end` past
  /// the last): the encoder stopped at the job there. Returns their number.
  size_t SettleBefore(size_t end);

  /// The outcomes of the settled jobs, in job order: the first
  /// settled().size() jobs of the Run.
  const std::vector<JobOutcome>& settled() const { return settled_; }
  size_t total() const { return run_.jobs.size(); }
  size_t made() const { return made_; }
  /// The place in the Run of the job being written now, as far as the
  /// last look saw: the last job whose output has appeared, or the first
  /// not settled; nullopt once every job is settled.
  std::optional<size_t> working() const;
  const RunRecord& run() const { return run_; }

 private:
  bool Appeared(size_t place) const;

  RunRecord run_;
  EncoderHost host_;
  std::string wine_prefix_;
  std::vector<JobOutcome> settled_;
  size_t made_ = 0;
  // The last job whose output a look saw appear.
  std::optional<size_t> last_seen_;
};

}  // namespace zantor

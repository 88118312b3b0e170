#pragma once
// The record of one Run that both fronts keep: it follows the Run's
// reports and keeps when each job began and ended and the command line
// that started it, for the window's tool tips, and writes the Run's log
// (core/run_log.h) as the jobs settle. The window and zantor-cli make one
// when a Run starts, hand it every report, and end it when the Run is over:
//
//   RunSession& session = watch.Start(settings, files, inputs, ...);
//   RunJournal journal(session, start, LogHead(inputs, settings));
//   if (!journal.log_error().empty()) <show it once; the Run goes on>
//   ... journal.Take(session.Poll(now), system_clock::now()); ...
//   journal.End(system_clock::now());  // "<made> of <all> outputs made"
//
// The last Run's log is LastRunLog(RunLogFolder()), or log()->path() while
// the journal lives.
//
// What it does not: look at the encoders itself, or decide any outcome.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/encoder_settings.h"
#include "core/job_list.h"
#include "core/run_log.h"
#include "core/run_session.h"

namespace zantor {

/// The head of the log of a Run of `inputs` with `settings`: the template,
/// the output folder, the number of encoders and their priority.
RunLogHead LogHead(const JobListInputs& inputs,
                   const EncoderSettings& settings);

class RunJournal {
 public:
  /// Follows `session`, which must outlive it and whose Start has
  /// returned, from its start at `start` (the jobs it started then began
  /// at `start`), and writes its log with `head` in `folder` (ending with
  /// the separator; RunLogFolder() where empty). A log that cannot be begun
  /// (a folder that cannot be made, a file that cannot be written) stops
  /// nothing: the journal goes on without one and log_error() says why.
  RunJournal(const RunSession& session,
             std::chrono::system_clock::time_point start,
             const RunLogHead& head, const std::string& folder = {});
  /// The same with the log `log`, which may be null (no log).
  RunJournal(const RunSession& session,
             std::chrono::system_clock::time_point start,
             std::unique_ptr<RunLog> log);

  /// Takes a report of the session made at `now`: the jobs it began
  /// (RunReport::begun) and settled. A settled job's line reaches the log
  /// at once, so the log holds every settled job whatever becomes of the
  /// program afterwards.
  void Take(const RunReport& report, std::chrono::system_clock::time_point now);
  /// Writes the log's end, "<made> of <total> outputs made" and the time,
  /// once the Run is over; once only.
  void End(std::chrono::system_clock::time_point now);

  /// The times of the job at `place`: `began` once its encoder was
  /// started (never for a job never begun), `ended` once it is settled.
  const JobTimes& times(size_t place) const { return times_[place]; }
  /// The log being written; nullptr for none.
  const RunLog* log() const { return log_.get(); }
  /// Why there is no log: the message of the error that kept it from being
  /// begun; empty where it was begun or none was asked for.
  const std::string& log_error() const { return log_error_; }

 private:
  const RunSession& session_;
  std::unique_ptr<RunLog> log_;
  std::string log_error_;
  std::vector<JobTimes> times_;
  bool ended_ = false;
};

}  // namespace zantor

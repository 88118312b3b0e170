#pragma once
// Follows the reports of one Run and keeps when each job began and ended
// and the command line that started it, for the Run's log and the window's
// tool tips. Every job has its own encoder start, and jobs start in job
// order: the command lines a report names as started belong to the next
// jobs not yet begun, in that order.
//
// What it does not: look at the encoders itself, or decide any outcome.

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include "core/run_log.h"
#include "core/run_session.h"

namespace zantor {

class RunJournal {
 public:
  /// Follows `session`, which must outlive it, from its start at `start`
  /// with the command lines `started` that its start returned; writes its
  /// jobs to `log` where one is given.
  RunJournal(const RunSession& session, const std::vector<std::string>& started,
             std::chrono::system_clock::time_point start,
             std::unique_ptr<RunLog> log);

  /// Takes a report of the session made at `now`: the jobs started and
  /// settled.
  void Take(const RunReport& report, std::chrono::system_clock::time_point now);
  /// Writes the log's end, once the Run is over.
  void End(std::chrono::system_clock::time_point now);

  /// The times of the job at `place`; `ended` is meaningful once it is
  /// settled.
  const JobTimes& times(size_t place) const { return times_[place]; }
  /// The log being written; nullptr for none.
  const RunLog* log() const { return log_.get(); }

 private:
  void Began(const std::string& command_line,
             std::chrono::system_clock::time_point now);

  const RunSession& session_;
  std::unique_ptr<RunLog> log_;
  std::vector<JobTimes> times_;
  // The first job not yet begun.
  size_t next_ = 0;
  bool ended_ = false;
};

}  // namespace zantor

/*
 * Keeps one JobTimes for each place of the session and passes every settled outcome to the log
 * when there is one. The constructor seeds the jobs that already have a command line, Take stamps
 * starts and ends from each report, and End closes the log with the session's counts. The session
 * is only read, through a reference, and log_ may be null at any point, so each use tests it
 * first.
 */
#include "core/run_journal.h"

#include <exception>
#include <utility>

namespace zantor {

RunLogHead LogHead(const JobListInputs& inputs,
                   const EncoderSettings& settings) {
  return RunLogHead{inputs.template_name, inputs.output_dir, settings.encoders,
                    settings.priority};
}

RunJournal::RunJournal(const RunSession& session,
                       std::chrono::system_clock::time_point start,
                       std::unique_ptr<RunLog> log)
    : session_(session), log_(std::move(log)), times_(session.total()) {
  for (size_t place = 0; place < times_.size(); ++place) {
    if (session.command_line(place).empty()) continue;
    times_[place].began = start;
    times_[place].command_line = session.command_line(place);
  }
}

RunJournal::RunJournal(const RunSession& session,
                       std::chrono::system_clock::time_point start,
                       const RunLogHead& head, const std::string& folder)
    : RunJournal(session, start, nullptr) {
  // The delegated constructor has already filled the times, so an exception here costs only the
  // log: its message goes to log_error_ and log_ stays null.
  try {
    log_ = std::make_unique<RunLog>(folder.empty() ? RunLogFolder() : folder,
                                    start, head);
  } catch (const std::exception& error) {
    log_error_ = error.what();
  }
  // Jobs whose encoders could not be started in the first round are
  // settled by the first report, and so reach the log.
}

void RunJournal::Take(const RunReport& report,
                      std::chrono::system_clock::time_point now) {
  // Starts are taken before ends, so that a job which began and settled within one report is
  // logged with its start time and command line.
  for (size_t place : report.begun) {
    if (place >= times_.size()) continue;
    times_[place].began = now;
    times_[place].command_line = session_.command_line(place);
  }
  for (size_t place : report.settled) {
    times_[place].ended = now;
    if (log_) log_->Job(*session_.outcome(place), times_[place]);
  }
}

void RunJournal::End(std::chrono::system_clock::time_point now) {
  if (ended_) return;
  ended_ = true;
  if (log_) log_->End(session_.made(), session_.total(), now);
}

}  // namespace zantor

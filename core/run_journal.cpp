#include "core/run_journal.h"

#include <utility>

namespace zantor {

RunJournal::RunJournal(const RunSession& session,
                       const std::vector<std::string>& started,
                       std::chrono::system_clock::time_point start,
                       std::unique_ptr<RunLog> log)
    : session_(session), log_(std::move(log)), times_(session.total()) {
  for (const std::string& command_line : started) Began(command_line, start);
}

void RunJournal::Take(const RunReport& report,
                      std::chrono::system_clock::time_point now) {
  for (const std::string& command_line : report.started) {
    Began(command_line, now);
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

void RunJournal::Began(const std::string& command_line,
                       std::chrono::system_clock::time_point now) {
  if (next_ >= times_.size()) return;
  times_[next_].began = now;
  times_[next_].command_line = command_line;
  ++next_;
}

}  // namespace zantor

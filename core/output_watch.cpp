/*
 * Settles the jobs of a Run in order, so settled_ is a prefix of run_.jobs and its size is the
 * place of the next job to settle. Look, Finish and SettleBefore all advance it through the one
 * loop in SettleBefore.
 */
#include "core/output_watch.h"

#include <algorithm>
#include <utility>

#include "base/file_status.h"

namespace zantor {

OutputWatch::OutputWatch(RunRecord run, EncoderHost host,
                         std::string wine_prefix)
    : run_(std::move(run)), host_(host), wine_prefix_(std::move(wine_prefix)) {
  settled_.reserve(run_.jobs.size());
}

bool OutputWatch::Appeared(size_t place) const {
  const std::optional<std::string> file =
      OutputFile(run_.jobs[place].output_name, host_, wine_prefix_);
  if (!file) return false;
  const std::optional<FileStatus> status = RegularFileStatus(*file);
  // A file left from well before the Run does not count as its output.
  return status && status->modified >= run_.start - kFileTimeSlack;
}

size_t OutputWatch::SettleBefore(size_t end) {
  const size_t before = settled_.size();
  end = std::min(end, run_.jobs.size());
  while (settled_.size() < end) {
    settled_.push_back(CheckOutput(run_.jobs[settled_.size()], run_.start,
                                   host_, wine_prefix_));
    if (settled_.back().made()) ++made_;
  }
  return settled_.size() - before;
}

size_t OutputWatch::Look() {
  const size_t before = settled_.size();
  // From the first job not settled on, until kLookAhead jobs in a row have
  // shown no output: the encoder is at work near there.
  size_t last = before;
  bool seen = false;
  // Each output found moves the window on: from place 0, places 0 to 8 are tried, and one found at
  // 3 extends the search to 11.
  for (size_t place = before;
       place < run_.jobs.size() && place < last + kLookAhead + 1; ++place) {
    if (Appeared(place)) {
      last = place;
      seen = true;
    }
  }
  if (seen) last_seen_ = last;
  // The job at last itself stays unsettled, as the encoder may still be writing it.
  if (seen) SettleBefore(last);
  return settled_.size() - before;
}

size_t OutputWatch::Finish() { return SettleBefore(run_.jobs.size()); }

std::optional<size_t> OutputWatch::working() const {
  if (settled_.size() == run_.jobs.size()) return std::nullopt;
  // SettleBefore can pass the job last seen, which is then out of date.
  if (last_seen_ && *last_seen_ >= settled_.size()) return last_seen_;
  return settled_.size();
}

}  // namespace zantor

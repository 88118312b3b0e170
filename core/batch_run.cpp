/*
 * Starts encoders through the launcher and answers, tick by tick, whether work goes on, from two
 * signs: the window titles and the process list that Start fills and EncoderBusy thins out.
 */
#include "core/batch_run.h"

#include <algorithm>
#include <utility>

#include "base/text.h"

namespace zantor {

bool AnyEncoderWindow(const std::vector<std::string>& titles,
                      std::string_view word) {
  return std::any_of(titles.begin(), titles.end(),
                     [word](const std::string& title) {
                       std::string_view seen(title);
                       // substr cuts its length to what is there, so a title shorter than the
                       // limit is searched whole.
                       return Pos(word, seen.substr(0, kTitleBytesSeen)) > 0;
                     });
}

BatchRun::BatchRun(Launcher& launcher, WindowTitles& titles)
    : launcher_(launcher), titles_(titles) {}

void BatchRun::Start(const std::string& command_line, RunRecord record,
                     std::string_view title_word) {
  // The launch comes first: when it throws, the process list, the word and the records stay
  // untouched.
  Launcher::ProcessId process = launcher_.Start(command_line);
  started_.push_back(process);
  title_word_ = title_word;
  runs_.push_back(std::move(record));
}

bool BatchRun::EncoderBusy() {
  // Every process is asked at every tick, also when a title already says
  // busy: asking collects the ones that have ended.
  std::erase_if(started_, [this](Launcher::ProcessId process) {
    return !launcher_.IsRunning(process);
  });
  return AnyEncoderWindow(titles_.TopLevelTitles(), title_word_) ||
         !started_.empty();
}

std::vector<RunRecord> BatchRun::TakeRuns() { return std::exchange(runs_, {}); }

}  // namespace zantor

#include "core/batch_run.h"

#include <algorithm>

#include "base/text.h"

namespace zantor {

bool AnyEncoderWindow(const std::vector<std::string>& titles) {
  return std::any_of(
      titles.begin(), titles.end(), [](const std::string& title) {
        std::string_view seen(title);
        return Pos(kEncoderTitleWord, seen.substr(0, kTitleBytesSeen)) > 0;
      });
}

BatchRun::BatchRun(Launcher& launcher, WindowTitles& titles)
    : launcher_(launcher), titles_(titles) {}

void BatchRun::Start(const std::string& command_line) {
  Launcher::ProcessId process = launcher_.Start(command_line);
  started_.push_back(process);
}

bool BatchRun::EncoderBusy() {
  // Every process is asked at every tick, also when a title already says
  // busy: asking collects the ones that have ended.
  std::erase_if(started_, [this](Launcher::ProcessId process) {
    return !launcher_.IsRunning(process);
  });
  return AnyEncoderWindow(titles_.TopLevelTitles()) || !started_.empty();
}

}  // namespace zantor

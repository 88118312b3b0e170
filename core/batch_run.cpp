#include "core/batch_run.h"

#include <algorithm>

#include "base/text.h"

namespace zantor {

namespace {

bool HasBlank(std::string_view text) {
  return text.find_first_of(" \t") != std::string_view::npos;
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

std::string EncoderCommandLine(std::string_view vdmdir,
                               std::string_view work_file) {
  // Unquoted, a blank would end the program's path early: the system would
  // look for "C:\Program.exe" before the encoder under "C:\Program Files".
  std::string program = std::string(vdmdir) + "\\VirtualDubMod.exe";
  std::string line = HasBlank(program) ? Quoted(program) : program;
  line += " /s";
  line += HasBlank(work_file) ? Quoted(work_file) : std::string(work_file);
  line += " /c /x /r";
  return line;
}

std::string EncoderPath(std::string_view path) {
#ifdef _WIN32
  return std::string(path);
#else
  std::string wine_path = "Z:" + std::string(path);
  std::replace(wine_path.begin(), wine_path.end(), '/', '\\');
  return wine_path;
#endif
}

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

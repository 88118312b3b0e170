/*
 * Keeps the sessions of a program's Runs together and passes looks, stops and pauses on to them.
 * Start adds a session once its Run has begun and sets busy_; from then on Tick decides whether
 * the watch goes on, while Poll leaves busy_ as it was. Sessions stay in the list after their work
 * is done, until Forget, and still get their looks.
 */
#include "core/run_watch.h"

#include <algorithm>
#include <utility>

#include "base/text.h"

namespace zantor {

bool AnyEncoderWindow(const std::vector<std::string>& titles,
                      std::string_view word) {
  return std::any_of(titles.begin(), titles.end(),
                     [word](const std::string& title) {
                       // substr cuts off what lies past the limit, so a word of 13 bytes is found
                       // at offset 242, where it ends with byte 255, but not at 243.
                       std::string_view seen(title);
                       return Pos(word, seen.substr(0, kTitleBytesSeen)) > 0;
                     });
}

RunWatch::RunWatch(Launcher& launcher, WindowTitles& windows)
    : launcher_(launcher), windows_(windows) {}

RunSession& RunWatch::Start(const EncoderSettings& settings,
                            const WorkFiles& files, const JobListInputs& inputs,
                            const std::string& job_dir, const EncoderText& text,
                            std::chrono::system_clock::time_point start,
                            std::vector<std::string>& started) {
  // Local until its Start has returned: when that raises, the session goes and the watch keeps its
  // state.
  auto session =
      std::make_unique<RunSession>(launcher_, windows_, settings, files);
  started = session->Start(inputs, job_dir, text, start);
  // Held by pointer, so the returned reference and the pointers in Look stay good while the list
  // grows, until Forget.
  sessions_.push_back(std::move(session));
  title_word_ = settings.title_word;
  busy_ = true;
  return *sessions_.back();
}

std::vector<RunWatch::Look> RunWatch::Poll(Clock::time_point now) {
  std::vector<Look> looks;
  for (const std::unique_ptr<RunSession>& session : sessions_) {
    looks.push_back(Look{session.get(), session->Poll(now)});
  }
  return looks;
}

std::vector<RunWatch::Look> RunWatch::Tick(Clock::time_point now) {
  const std::vector<DesktopWindow> windows = windows_.TopLevelWindows();
  std::vector<Look> looks;
  bool busy = false;
  for (const std::unique_ptr<RunSession>& session : sessions_) {
    looks.push_back(Look{session.get(), session->Tick(windows, now)});
    busy = busy || looks.back().report.busy;
  }
  std::vector<std::string> titles;
  for (const DesktopWindow& window : windows) titles.push_back(window.title);
  busy_ = busy || AnyEncoderWindow(titles, title_word_);
  return looks;
}

void RunWatch::StopStarting() {
  for (const std::unique_ptr<RunSession>& session : sessions_) {
    session->StopStarting();
  }
}

void RunWatch::StopEncoders() {
  for (const std::unique_ptr<RunSession>& session : sessions_) {
    session->StopEncoders();
  }
}

void RunWatch::Pause(Clock::time_point now) {
  for (const std::unique_ptr<RunSession>& session : sessions_) {
    // A session without work left ignores this, so paused() can be false after it.
    session->Pause(now);
  }
}

void RunWatch::Resume(Clock::time_point now) {
  for (const std::unique_ptr<RunSession>& session : sessions_) {
    session->Resume(now);
  }
}

bool RunWatch::paused() const {
  return std::any_of(sessions_.begin(), sessions_.end(),
                     [](const std::unique_ptr<RunSession>& session) {
                       return session->paused();
                     });
}

}  // namespace zantor

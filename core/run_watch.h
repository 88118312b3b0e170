#pragma once
// The watch over the Runs of a program: every Run it starts gets a session
// of its own (core/run_session.h), a Run during a watch joins it, and the
// watch ends when no session has work left and no top-level window's title
// holds the encoder's word (an encoder started by hand keeps it going too).
// The window's timer and zantor-cli's loop drive it, tick by tick.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_session.h"
#include "platform/os.h"

namespace zantor {

/// The word that an encoder window's title holds while it works, unless
/// the setting titleword names another.
inline constexpr std::string_view kEncoderTitleWord = "VirtualDubMod";
/// The time between two full looks at the desktop, in milliseconds.
inline constexpr int kWatchIntervalMs = 3000;
/// The time between two looks at the encoders' processes alone, so that
/// a job waiting for an encoder starts soon after one has ended.
inline constexpr int kPollIntervalMs = 20;
/// How much of a title the watch reads: the encoder's word counts only
/// when it lies wholly within the first 255 bytes.
inline constexpr size_t kTitleBytesSeen = 255;

/// Whether any of `titles` contains the encoder's word `word`
/// (case-sensitive, within its first kTitleBytesSeen bytes); false for no
/// titles.
bool AnyEncoderWindow(const std::vector<std::string>& titles,
                      std::string_view word = kEncoderTitleWord);

class RunWatch {
 public:
  using Clock = RunSession::Clock;

  /// What a look found in one session.
  struct Look {
    RunSession* session = nullptr;
    RunReport report;
  };

  RunWatch(Launcher& launcher, WindowTitles& windows);

  /// Starts a Run (RunSession::Start) and covers it; its command lines
  /// are put in `started`. Raises what RunSession::Start raises; the watch
  /// is then as it was. The watch looks for the title word of the last
  /// Run started.
  RunSession& Start(const EncoderSettings& settings, const WorkFiles& files,
                    const JobListInputs& inputs, const std::string& job_dir,
                    const EncoderText& text,
                    std::chrono::system_clock::time_point start,
                    std::vector<std::string>& started);

  /// A look at the encoders' processes alone (RunSession::Poll), in every
  /// session.
  std::vector<Look> Poll(Clock::time_point now);
  /// A full look (RunSession::Tick) in every session, with the desktop's
  /// windows read once; busy() is true after it while a session is busy
  /// or a title holds the word, false also when nothing was started and no
  /// title holds the word.
  std::vector<Look> Tick(Clock::time_point now);
  bool busy() const { return busy_; }

  /// RunSession::StopStarting and StopEncoders for every session.
  void StopStarting();
  void StopEncoders();
  /// RunSession::Pause and Resume for every session; paused() tells
  /// whether one is paused.
  void Pause(Clock::time_point now = Clock::now());
  void Resume(Clock::time_point now = Clock::now());
  bool paused() const;

  const std::vector<std::unique_ptr<RunSession>>& sessions() const {
    return sessions_;
  }
  /// Forgets every session: the watch has ended.
  void Forget() { sessions_.clear(); }

 private:
  Launcher& launcher_;
  WindowTitles& windows_;
  std::vector<std::unique_ptr<RunSession>> sessions_;
  std::string title_word_{kEncoderTitleWord};
  bool busy_ = false;
};

}  // namespace zantor

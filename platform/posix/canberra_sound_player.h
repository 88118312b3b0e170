#pragma once
// The libcanberra sound player of the POSIX backend, which tests reach
// directly to learn what it could play. POSIX only.

#include <memory>
#include <string>

#include "platform/os.h"

namespace zantor {

/// What the last PlayAsync() of a CanberraSoundPlayer could play.
enum class SoundOutcome {
  kNothingYet,
  kFile,          ///< the file itself
  kDefaultSound,  ///< the sound theme's "complete" or "bell" event sound
  kSilent,        ///< neither could be played
};

/// The libcanberra player behind MakeSystemSoundPlayer().
class CanberraSoundPlayer : public SoundPlayer {
 public:
  CanberraSoundPlayer();
  /// Waits for sounds still playing (at most ten seconds) before it lets
  /// the sound system go.
  ~CanberraSoundPlayer() override;
  CanberraSoundPlayer(const CanberraSoundPlayer&) = delete;
  CanberraSoundPlayer& operator=(const CanberraSoundPlayer&) = delete;

  void PlayAsync(const std::string& path) override;
  void WaitUntilPlayed(int max_ms) override;
  SoundOutcome last_outcome() const { return last_outcome_; }

 private:
  struct Context;
  std::unique_ptr<Context> context_;
  SoundOutcome last_outcome_ = SoundOutcome::kNothingYet;
};

}  // namespace zantor

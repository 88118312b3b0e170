// Playing the completion sound. What differs between the systems is in
// posix/ and win32/.

#include "platform/os.h"

#ifdef _WIN32
#include "platform/win32/sound_player.inc"
#else
#include "platform/posix/sound_player.inc"
#endif

namespace zantor {

std::unique_ptr<SoundPlayer> MakeSystemSoundPlayer() {
  return std::make_unique<SystemSoundPlayer>();
}

}  // namespace zantor

#pragma once
// Requests to the system's power management: keeping the system awake while
// a Run works, and putting it to sleep or switching it off when a Run is
// done. On Linux through logind on the system bus, on Windows through the
// kernel's execution state and its power calls. Callers receive the
// service as an interface, so tests can hand in fakes.

#include <memory>
#include <string>

#include "base/errors.h"

namespace zantor {

/// The system refused a power request, or there is nobody to ask (no
/// logind); the message says which request and the system's reason.
class EPowerError : public Exception {
 public:
  using Exception::Exception;
};

/// Keeps the system from sleeping on idle as long as it lives.
class AwakeLock {
 public:
  virtual ~AwakeLock() = default;
};

class PowerRequests {
 public:
  virtual ~PowerRequests() = default;
  /// Keeps the system from sleeping on idle until the lock is destroyed;
  /// the screen may still go dark. `why` is the reason the system shows to
  /// whoever asks what keeps it awake. Raises EPowerError where the system
  /// takes no such lock.
  virtual std::unique_ptr<AwakeLock> KeepAwake(const std::string& why) = 0;
  /// Whether the system lets this user put it to sleep, and switch it off,
  /// without asking for a password; false where it cannot tell.
  virtual bool CanSuspend() = 0;
  virtual bool CanPowerOff() = 0;
  /// Puts the system to sleep, and switches it off. Raise EPowerError with
  /// the system's reason when it refuses.
  virtual void Suspend() = 0;
  virtual void PowerOff() = 0;
};

/// The system's power management. On POSIX: logind on the system bus, or
/// on the bus at `bus_address` where one is given. On Windows the address
/// is not used.
std::unique_ptr<PowerRequests> MakeSystemPowerRequests(
    const std::string& bus_address = {});

}  // namespace zantor
